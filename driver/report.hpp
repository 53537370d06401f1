#pragma once

// The closing report: the three averages, the InstrQV : InString percentage and the fixed code
// sizes, from the figures the timing phase left.
void PrintReport();

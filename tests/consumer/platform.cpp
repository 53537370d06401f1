// The host project's own library called platform, beside instrbench's.
int HostPlatformAnswer() {
    return 0;
}

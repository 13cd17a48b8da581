// Runtime defaults of the sanitizer build, linked into every program of it.
//
// The runtime's handler of __tls_get_addr (clang 14) takes a dynamic TLS block that starts 16
// bytes past a page boundary for an older C library's layout and reads the bytes before it as
// that block's bounds. With this C library those are the allocator's chunk header, so the leak
// check then scans from a small number and its tracer dies (exit code 1). It hits where a loaded
// library first touches its thread-local data, as GnuTLS does when the plug-in is unloaded.
// Without the handler nothing is lost: the C library takes these blocks from malloc and the
// thread's own TLS leads to them, so the leak check still reaches what they hold.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

// Options every program of the sanitizer build starts with (ASAN_OPTIONS given at run time are
// read after these and win).
//
// intercept_tls_get_addr=0: GCC 12's runtime records each dynamic TLS block it sees come back from
// __tls_get_addr and scans it as a root at the leak check. On glibc 2.36 those blocks come from
// malloc, and the runtime's guess of their bounds misfires for a block that starts 16 bytes into a
// page: it reads the heap chunk's header as a glibc 2.19 TLS header and takes a bogus range
// ("glibc >=2.19 suspected" at verbosity=2), and the scan faults there ("Tracer caught signal
// 11"). Which block lands there depends on the heap, so tests that make the servers load
// libgnutls (through FFmpeg) crashed now and then. Without the records the scan loses no root it
// needs: the blocks are allocations of ld.so, which the leak check scans as roots
// (use_ld_allocations), and fewer roots can only add reports, never hide one. The dtls_check test
// of this build shows both.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

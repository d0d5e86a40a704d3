# Libraries from Debian's packages; scripts/setup installs them.
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(CURL REQUIRED)
# Registrable domains ("whole website") from the public-suffix list.
pkg_check_modules(LIBPSL REQUIRED IMPORTED_TARGET libpsl)
# Internationalised host names between the forms people type and the ASCII form DNS carries.
pkg_check_modules(LIBIDN2 REQUIRED IMPORTED_TARGET libidn2)
# Loopback HTTP servers in tests (Debian ships cpp-httplib as a shared library).
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(spdlog 1.10 REQUIRED)
# The journal and the service manager's readiness and watchdog protocol.
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
# apt keeps its package lists compressed with lz4 where told to (Debian's container images do).
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
# The kernel flow source: the packet queue over libmnl with libnetfilter_queue's message helpers,
# and connection tracking's events and table read with libnetfilter_conntrack's.
pkg_check_modules(NFQUEUE REQUIRED IMPORTED_TARGET libnetfilter_queue libnetfilter_conntrack libmnl)
# Connect-time attribution: BPF programs built by clang, wrapped by bpftool, loaded by libbpf.
pkg_check_modules(LIBBPF REQUIRED IMPORTED_TARGET libbpf)
# The application's keychain: the desktop's Secret Service.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
# The desktop's own settings (GSettings), read for its accessibility preferences.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
# Where an X tray host shows the application's icon, which only the X server knows.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
# The first frame's warm-up draws into an X pixmap, the one texture with a window's pixel layout.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
find_program(TOLVA_CLANG clang REQUIRED)
find_program(TOLVA_BPFTOOL bpftool PATHS /usr/sbin REQUIRED)

# Standalone Asio (libasio-dev); include it only from .cpp files. Its implementation is compiled
# once, in this library, rather than inline in every file that includes it. Whether it uses
# aligned_alloc depends on which header a file includes first; fixing the choice keeps every
# file allocating and freeing its handlers alike.
add_library(tolva_asio STATIC ${PROJECT_SOURCE_DIR}/platform/LinkAsio.cpp)
target_compile_definitions(tolva_asio PUBLIC
  ASIO_STANDALONE ASIO_NO_DEPRECATED ASIO_DISABLE_STD_ALIGNED_ALLOC ASIO_SEPARATE_COMPILATION)
target_link_libraries(tolva_asio PUBLIC Threads::Threads)

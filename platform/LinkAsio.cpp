// Asio's own implementation, compiled once here instead of in every file that includes Asio
// (the build defines ASIO_SEPARATE_COMPILATION for all of them).
#include <asio/impl/src.hpp>

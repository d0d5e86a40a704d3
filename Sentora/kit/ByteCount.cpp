#include "kit/ByteCount.h"

#include <QLocale>
#include <limits>

#include "foundation/Localization.h"

namespace sentora::ByteCount {

std::string text(std::uint64_t bytes) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
    const auto count = static_cast<qint64>(bytes > largest ? largest : bytes);
    return QLocale().formattedDataSize(count, 1, QLocale::DataSizeSIFormat).toStdString();
}

std::string rate(std::uint64_t bytesPerSecond) {
    // Transfer speed: a byte count per second.
    return tolva::localizedFormat("%@/s", {text(bytesPerSecond)});
}

}  // namespace sentora::ByteCount

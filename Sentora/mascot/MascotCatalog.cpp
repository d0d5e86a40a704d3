#include "mascot/MascotCatalog.h"

#include "mascot/MascotModels.h"

namespace sentora {

QStringList MascotCatalog::pictures() const {
    QStringList names;
    for (const auto& row : mascot::modelRows())
        names.append(QString::fromUtf8(row.picture.data(), static_cast<qsizetype>(row.picture.size())));
    return names;
}

QStringList MascotCatalog::models() const {
    QStringList names;
    for (const auto& row : mascot::modelRows())
        names.append(QString::fromUtf8(row.model.data(), static_cast<qsizetype>(row.model.size())));
    return names;
}

}  // namespace sentora

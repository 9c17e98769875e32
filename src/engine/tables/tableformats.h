// The one place where the table part meets the file formats: reading a
// header, reading records and writing a whole table, for either format.
#pragma once

#include "tableservices.h"

#include <QList>
#include <QString>
#include <memory>

namespace engine::tableformats {

QList<FieldInfo> readFields(TableFormat format, const QString& path);
std::unique_ptr<TableReader> openReader(TableFormat format, const QString& path);

} // namespace engine::tableformats

#pragma once

#include "editor/FileOptions.h"

#include <QByteArray>

namespace tovan {

class LineStore;

// The bytes a document is saved as: its lines joined by the format's line break, with the save conversion.
namespace SourceFileWriter {

// `finalLineBreak`: whether the last line is followed by a break (a file read without one is not given one).
QByteArray fileBytes(const LineStore &lines, LineEndFormat format, bool finalLineBreak, const FileOptions &options);

} // namespace SourceFileWriter

} // namespace tovan

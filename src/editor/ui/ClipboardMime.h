#pragma once

#include "editor/EditController.h"

#include <QMimeData>
#include <memory>

namespace tovan {

// Text on the clipboard: plain text for other programs, the fold shape in the line-state format, and the exact
// bytes, so that a line that is not UTF-8 pastes back unchanged.
inline constexpr char kLineBytesMimeType[] = "application/x-tovan-line-bytes";

std::unique_ptr<QMimeData> toMimeData(const ClipboardText &clipboard);
// Text offered by another program has no line states; its lines keep the outline of where they are pasted.
ClipboardText fromMimeData(const QMimeData &mime);

} // namespace tovan

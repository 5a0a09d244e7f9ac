#pragma once

#include "editor/PrintLayout.h"

#include <QFont>

class QPrinter;

namespace tovan {

class CSourceDoc;

// Prints a document on a printer (or into a PDF): every page starts with its header, then as many whole lines as
// fit, in the print font with tab stops every `tabWidth` average character widths. Returns the number of pages,
// 0 when the printer could not be started.
int printDocument(QPrinter &printer, const CSourceDoc &document, const std::optional<QDateTime> &fileTime,
                  const QFont &font, int tabWidth, PrintHeaderSource *headerSource = nullptr);

} // namespace tovan

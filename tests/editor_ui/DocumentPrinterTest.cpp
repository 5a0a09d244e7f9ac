/*
 * Prints a 300-line document into a PDF in a scratch folder, then counts page objects in the file
 * against the page count printDocument returns.
 */
#include "editor/SourceDoc.h"
#include "editor/ui/DocumentPrinter.h"
#include "support/TestSupport.h"

#include <QPrinter>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tovan;

// Printing into a PDF: as many pages as the layout says, each one written.
TEST(DocumentPrinter, PrintsEveryPageOfTheDocument)
{
    tovan::test::ScratchDir scratch;
    CSourceDoc document(48);
    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text += "line\t" + QByteArray::number(i) + "\r\n";
    document.lines().assign(text);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(scratch.file("out.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QFont font(QStringLiteral("DejaVu Sans Mono"), 10);

    const int pages = printDocument(printer, document, std::nullopt, font, 4);
    ASSERT_GT(pages, 1);
    const QByteArray pdf = tovan::test::readBytes(scratch.file("out.pdf"));
    // "/Type /Page" followed by any character but "s" counts page objects and skips the /Pages
    // tree node.
    const qsizetype pageObjects = QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")));
    EXPECT_EQ(pageObjects, pages);
}

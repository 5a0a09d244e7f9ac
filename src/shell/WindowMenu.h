#pragma once

#include <QObject>

class QMenu;

namespace tovan {

class CEditorsDoc;
class CMainFrame;
class DocumentManager;
class FileCommands;

// The Window menu: arrange and step through the editor windows, tabs or windows, the "Windows" dialog, and the
// list of the open editor windows (output documents and hidden documents left out), rebuilt each time it opens.
class WindowMenu : public QObject
{
    Q_OBJECT

public:
    WindowMenu(CMainFrame &frame, DocumentManager &documents, FileCommands &files);

    void addTo(QMenu &menu);

    // A window list entry: "&" and the position's mnemonic (two blanks once they are used up), a blank, then the
    // path shortened to 32 characters and "*" when modified, or the title of an untitled document.
    static QString itemText(int position, const CEditorsDoc &document);

private:
    void rebuildList(QMenu &menu);

    CMainFrame &m_frame;
    DocumentManager &m_documents;
    FileCommands &m_files;
    int m_fixedItems = 0;
};

} // namespace tovan

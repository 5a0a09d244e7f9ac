/*
 * Returns the maker that builds a COutputEdit for each output document, with the syntax font when
 * one is given and context help from the handler cache.
 */
#include "OutputEditorViews.h"

#include "shell/EditorLocationOpener.h"
#include "shell/OutputContextHelp.h"
#include "tools/ui/OutputEdit.h"

namespace tovan {

OutputViewMaker outputEditorViews(std::function<FileCommands &()> files, const SyntaxSetup *syntax,
                                  ScriptHandlerCache &handlers)
{
    // The handler cache is captured by reference, so it must outlive every copy of the maker.
    return [files = std::move(files), syntax, &handlers](CSourceDoc &document, QWidget *parent) {
        // The File commands are fetched only now, when a view is made, so `files` may be set up
        // later than the maker.
        auto *view = new COutputEdit(document, std::make_unique<EditorLocationOpener>(files()), parent);
        if (syntax)
            view->followOutputFont(*syntax);
        connectOutputContextHelp(*view, handlers);
        return view;
    };
}

} // namespace tovan

#pragma once

#include "help/HelpIndexBuilder.h"

#include <QString>

#include <functional>

class QWidget;

namespace tovan {

class OutputSink;

struct HelpViewServices
{
    HelpIndexPlaces places;
    DocumentFolderOf documentFolderOf;                      // called on the build worker
    std::function<void(const ScriptValue &targets)> openTargets; // a List of title → location associations
    std::function<void(const HelpIndex &built)> built;        // the set is handed over (user-interface thread)
    OutputSink *output = nullptr;
    QString documentsFolder; // the folder the Documents page shows
    QString favoritesPath;   // where the Favorites page keeps its keywords
};

// The documentation browser: "Active Subset" above the pages "Documents", "Contents", "Index", "Search" and
// "Favorites". The help set is built on a worker as soon as the view exists; the pages fill once it is handed over.
QWidget *createHelpView(HelpViewServices services, QWidget *parent = nullptr);

} // namespace tovan

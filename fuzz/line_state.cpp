// Line states arrive from the clipboard and from stored outlines: arbitrary bytes are read as a serialised list,
// and whatever follows it is used as text to insert and to load with that list. The store must stay consistent.
#include "editor/LineStateList.h"
#include "editor/LineStore.h"

#include <QtEndian>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace tovan;

namespace {

std::vector<std::pair<int, bool>> outlineOf(const LineStore &store)
{
    std::vector<std::pair<int, bool>> outline;
    for (int i = 0; i < store.lineCount(); ++i)
        outline.emplace_back(store.lineAt(i)->depth(), store.lineAt(i)->isExpanded());
    return outline;
}

void requireConsistent(const LineStore &store, const char *step)
{
    const QString problem = store.checkConsistency();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", step, qPrintable(problem));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<LineStateList> states = LineStateList::deserialize(bytes);
    QByteArrayView text = bytes;
    if (states)
        text = bytes.sliced(4 + qFromLittleEndian<quint32>(bytes.data()));

    LineStateList outline{{1, 0}, {1, 1}, {0, 1}, {1, 1}, {1, -2}, {1, 0}};
    LineStore store;
    store.assign("top\n  child\n  folded\n    hidden\nnext\nlast", &outline);
    const int line = size > 0 ? data[0] % store.lineCount() : 0;
    const int character = size > 1 ? data[1] % 8 : 0;
    store.insertText({line, character}, text, states ? &*states : nullptr);
    requireConsistent(store, "insert");

    // Copying everything with its states and loading that back must give the same text and outline.
    const auto shape = outlineOf(store);
    LineStateList copied;
    const QByteArray all = store.copyRange({0, 0}, {store.lineCount() - 1, 1 << 30}, &copied);
    if (states) {
        states->rewind();
        store.assign(text.toByteArray(), &*states);
        requireConsistent(store, "assign");
    }
    store.assign(all, &copied);
    requireConsistent(store, "reload");
    if (store.copyRange({0, 0}, {store.lineCount() - 1, 1 << 30}) != all || outlineOf(store) != shape)
        std::abort();
    return 0;
}

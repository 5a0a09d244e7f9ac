#pragma once

#include "app/Preferences.h"

#include <QDialog>

#include <array>

class QCheckBox;

namespace tovan {

// The built-in preferences dialog: the six preferences that are also profile settings, one check box each.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(const Preferences &preferences, QWidget *parent = nullptr);

    // The preferences given, with the six as the boxes now say.
    Preferences chosen() const;
    QCheckBox &box(int index) const { return *m_boxes[std::size_t(index)]; }
    static constexpr int boxCount = 6;

private:
    Preferences m_preferences;
    std::array<QCheckBox *, boxCount> m_boxes{};
};

} // namespace tovan

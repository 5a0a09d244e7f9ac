#pragma once

#include "app/TipsFile.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tovan {

class Profile;

// "Tip of the Day": a tip from the tips file, "&Next Tip" steps on, "&Show Tips on StartUp" is kept in the
// profile's [Tip] StartUp (0: show), the place reached in FilePos; a new tips file (another TimeStamp) starts at
// its beginning. Not modal, and it does not take the focus from the window the user works in.
class TipOfTheDay : public QDialog
{
public:
    TipOfTheDay(const QString &tipsPath, Profile &profile, QWidget *parent);

    // Whether the profile asks for the tips at start-up.
    static bool wantedAtStartup(const Profile &profile);
    QString tipText() const;
    void showNextTip();

protected:
    void done(int result) override;

private:
    TipsFile m_tips;
    Profile &m_profile;
    qint64 m_position = 0;
    QLabel *m_text;
    QCheckBox *m_showAtStartup;
    QPushButton *m_next;
};

} // namespace tovan

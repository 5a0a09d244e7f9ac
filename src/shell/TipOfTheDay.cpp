/*
 * Shows one tip at a time from a tips file in a dialog that does not take activation, and keeps
 * two values in the profile's "Tip" section: where the reader got to and whether tips show at
 * start-up. The constructor compares the file's time stamp with the stored one and resets the
 * stored position when they differ, then reads that position back and shows the first tip. Each
 * showNextTip call moves the position past the tip it shows and writes it at once, so the place is
 * kept even if done is never reached. The start-up choice is written only in done.
 */
#include "TipOfTheDay.h"

#include "app/Profile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovan {

namespace {

// Every key this dialog reads or writes lives under this one profile section.
const QString section = QStringLiteral("Tip");

} // namespace

TipOfTheDay::TipOfTheDay(const QString &tipsPath, Profile &profile, QWidget *parent)
    : QDialog(parent)
    , m_tips(tipsPath)
    , m_profile(profile)
    , m_text(new QLabel(this))
    , m_showAtStartup(new QCheckBox(QStringLiteral("&Show Tips on StartUp"), this))
    , m_next(new QPushButton(QStringLiteral("&Next Tip"), this))
{
    setWindowTitle(QStringLiteral("Tip of the Day"));
    setObjectName(QStringLiteral("TipOfTheDay"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_text->setWordWrap(true);
    m_text->setMinimumSize(360, 80);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_next, QDialogButtonBox::ActionRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_showAtStartup);
    layout->addWidget(buttons);
    // The check box is set from the profile before any early return, so done always has a value to
    // save back, even when the file is missing.
    m_showAtStartup->setChecked(wantedAtStartup(profile));
    connect(m_next, &QPushButton::clicked, this, &TipOfTheDay::showNextTip);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    if (!m_tips.exists()) {
        m_text->setText(QStringLiteral("Tips file does not exist in the prescribed directory"));
        // Next stays disabled and m_position stays 0 for the life of this dialog.
        m_next->setEnabled(false);
        return;
    }
    // A new tips file starts at its beginning.
    const QString stamp = m_tips.timeStamp();
    // A stored stamp that differs from the file's stamp (say stored "A", file now "B") stores the
    // new stamp and resets FilePos to 0 before it is read back below.
    if (profile.readString(section, QStringLiteral("TimeStamp")) != stamp) {
        profile.writeString(section, QStringLiteral("TimeStamp"), stamp);
        profile.writeInt(section, QStringLiteral("FilePos"), 0);
    }
    m_position = profile.readInt(section, QStringLiteral("FilePos"), 0);
    // Showing the first tip also stores the position after it.
    showNextTip();
}

bool TipOfTheDay::wantedAtStartup(const Profile &profile)
{
    // StartUp is stored inverted: 0 means show, so a profile with no StartUp entry reads the
    // default 0 and asks for tips.
    return profile.readInt(section, QStringLiteral("StartUp"), 0) == 0;
}

QString TipOfTheDay::tipText() const
{
    return m_text->text();
}

void TipOfTheDay::showNextTip()
{
    const std::optional<TipsFile::Tip> tip = m_tips.next(m_position);
    // With no tip to give back, the message replaces the text and Next is disabled, so further
    // calls come only from code.
    if (!tip) {
        m_text->setText(QStringLiteral("There are no tips in the tips file"));
        m_next->setEnabled(false);
        return;
    }
    m_text->setText(tip->text);
    m_position = tip->nextPosition;
    // The qint64 position is narrowed to int for the profile.
    m_profile.writeInt(section, QStringLiteral("FilePos"), int(m_position));
}

void TipOfTheDay::done(int result)
{
    // done is reached through Close, Escape and any other way the dialog ends, so the check box is
    // saved however it closes.
    m_profile.writeInt(section, QStringLiteral("StartUp"), m_showAtStartup->isChecked() ? 0 : 1);
    QDialog::done(result);
}

} // namespace tovan

/*
 * Tests that user folders follow the XDG variables and that the process locale keeps numbers in
 * the C locale. ScopedVariable sets an environment variable and restores it when its scope ends.
 */
#include "app/ProcessLocale.h"
#include "app/UserFolders.h"

#include <QDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

using namespace tovan;

namespace {

// Sets an environment variable for one scope.
class ScopedVariable
{
public:
    // Records whether the variable existed, and its old value, before overwriting it, so the
    // destructor can put back the old value or unset the variable. Only the name pointer is kept,
    // so the name must outlive the object.
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

} // namespace

TEST(UserFolders, FollowTheXdgVariables)
{
    const QString fallback = QDir(QDir::homePath()).filePath(".config/tovan");
    const std::tuple<QByteArray, QString, QString> cases[] = {
        {"/cfg", "/cfg/tovan", "/data/tovan"},
        {"", fallback, "/data/tovan"},
        {"relative/cfg", fallback, "/data/tovan"}, // not absolute: ignored
    };
    ScopedVariable data("XDG_DATA_HOME", "/data");
    for (const auto &[value, configuration, dataFolder] : cases) {
        // Each case sets the variable afresh and restores it at the end of its iteration.
        ScopedVariable config("XDG_CONFIG_HOME", value);
        const UserFolders folders = UserFolders::fromEnvironment();
        EXPECT_EQ(folders.configuration, configuration) << value.toStdString();
        EXPECT_EQ(folders.data, dataFolder);
        EXPECT_EQ(folders.profilePath(), configuration + "/Tovan.ini");
    }
}

TEST(ProcessLocale, NumbersStayInTheCLocale)
{
    // Copied into a std::string because the pointer setlocale returns can be overwritten by later
    // calls. It restores every category at the end.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    EXPECT_TRUE(applyProcessLocale("C.UTF-8"));
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_FALSE(applyProcessLocale("xx_NOWHERE.bogus"));
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
    std::setlocale(LC_ALL, before.c_str());
}

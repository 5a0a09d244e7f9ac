#include <QApplication>
#include <gtest/gtest.h>

static void setDefault(const char *name, const char *value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

// Every suite runs without a display (widget tests get the offscreen platform) and knows where the sources and
// the built program are, unless the caller says otherwise.
int main(int argc, char **argv)
{
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("TOVAN_SOURCE_DIR", TOVAN_TEST_SOURCE_DIR);
    setDefault("TOVAN_BIN_DIR", TOVAN_TEST_BIN_DIR);
    setDefault("TOVAN_EXE", TOVAN_TEST_EXE);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Entry point of the GUI test binary. gtest_discover_tests may start the binary without the test
// environment, so the offscreen platform is chosen here when none is set, before QApplication.
// TestProcess comes first: nothing may read ZEL_REGISTRY before it points at the run's own file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>

#include "platform/sound/qt/SoundPlayer.h"
#include "support/TestProcess.h"

int main(int argc, char** argv) {
    zeltest::TestProcess process;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QByteArray dir = QDir::tempPath().toUtf8() + "/zel-test-runtime";
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(QString::fromUtf8(dir),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    QApplication app(argc, argv);
    zel::sound::SetSoundModuleFolder(QStringLiteral(ZEL_SOUND_MODULE_DIR));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

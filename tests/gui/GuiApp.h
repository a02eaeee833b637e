#pragma once
// The one QApplication of the GUI test program, made on first use (run with
// QT_QPA_PLATFORM=offscreen, as the test preset does).
#include <QApplication>
#include <new>

namespace vkr::testing {

inline QApplication& GuiApp() {
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  // The application object lives until the process ends and is never destroyed: by the time
  // static destructors run, Qt's own globals are gone and ~QApplication would crash.
  alignas(QApplication) static unsigned char storage[sizeof(QApplication)];
  // Without a display the tests still run, on the offscreen platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!QApplication::instance()) ::new (static_cast<void*>(storage)) QApplication(argc, argv);
  return *static_cast<QApplication*>(QApplication::instance());
}

}  // namespace vkr::testing

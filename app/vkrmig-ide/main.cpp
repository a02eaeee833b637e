// vkrmig-ide: a small desktop host that plays the IDE for the expert library. It opens a
// Delphi project, loads vkrmigwizard50 with dlopen and offers its "&Migration Wizard" item.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "IdeWindow.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QApplication::setApplicationName("vkrmig-ide");
  QApplication::setOrganizationName("Quarnel");

  QCommandLineParser Parser;
  Parser.setApplicationDescription("Desktop host for the BDE/IBX migration expert.");
  Parser.addHelpOption();
  QCommandLineOption Expert("expert", "Load the expert library <file>.", "file");
  QCommandLineOption Shot("screenshot", "Save a picture of the window to <png> and quit.", "png");
  Parser.addOption(Expert);
  Parser.addOption(Shot);
  Parser.addPositionalArgument("project", "A Delphi project file (.dpr) to open.");
  Parser.process(App);

  vkr::ide::TIdeWindow Window;
  std::string Error;
  // An empty --expert value lets FindExpertLibrary fall back to the environment variable and then
  // to the folders near the executable.
  const std::string Library = vkr::ide::FindExpertLibrary(
      Parser.value(Expert).toStdString(), QApplication::applicationDirPath().toStdString());
  // A library that fails to load is only reported on standard error; the window still opens, with
  // the Velkora menu showing its placeholder.
  if (!Window.LoadExpert(Library, Error)) std::fprintf(stderr, "vkrmig-ide: %s\n", Error.c_str());
  if (!Parser.positionalArguments().isEmpty()) {
    // A relative project argument is made absolute against the current folder before it is opened.
    const QString Project = QDir::current().absoluteFilePath(Parser.positionalArguments().first());
    if (!Window.OpenProject(Project.toStdString()))
      std::fprintf(stderr, "vkrmig-ide: cannot open the project %s\n", qPrintable(Project));
  }
  Window.show();
  if (Parser.isSet(Shot)) {
    // The 200 ms delay gives the shown window time to lay out and paint before grab. The exit code
    // is 1 when the PNG cannot be saved.
    QTimer::singleShot(200, &Window, [&] {
      const bool Saved = Window.grab().save(Parser.value(Shot));
      App.exit(Saved ? 0 : 1);
    });
  }
  return App.exec();
}

#pragma once
#include <string>

#include "engine/Context.h"

class HTTPfile;
class MenuButton;
class MessageViewer;

// "Upload scores": the first Next posts the configuration record, hall of
// fame included, as it is held now, to the web server's
// "/qmx/highscoreupload.php" as the one field "HSTfile"; the page shows the
// server's answer line by line, and Next turns into Finish. After a failure
// only Cancel leaves.
class ContextScoreUpload : public Context {
 public:
  static constexpr const char* UPLOAD_PATH = "/qmx/highscoreupload.php";

  ContextScoreUpload();
  // Deletes the request; a running one finishes on its worker, which keeps
  // what it shares.
  ~ContextScoreUpload() override;

  void tickContents(double time, double dt) override;

  // The name the record is sent under: "Qmxdemo.hst", without any folder.
  static std::string getScoreFileName();

  MessageViewer* log = nullptr;
  HTTPfile* upload = nullptr;
  MenuButton* nextButton = nullptr;
};

/*
 * Starts the message log and shows a failed start in a message box, which names the log's path
 * only when there is one, so the log is best started first.
 */
#include "app/desktop_messages.h"

#include <string>

#include "hosts/sdl/sdl_message_box.h"
#include "system/message_log.h"
#include "system/report.h"
#include "system/system.h"

void StartDesktopMessages() {
  char folder[4096];
  StartMessageLog(GetStateFolder(folder, sizeof folder) ? folder : nullptr);
}

int TellStartFailure(int status, const char* why) {
  std::string text = "tavoni could not start:\n\n";
  text += why ? why : LastReportedFailure();
  if (MessageLogPath()[0]) text += std::string("\n\nThe game's messages are kept in ") + MessageLogPath() + ".";
  ShowSdlMessageBox(text.c_str());
  return status;
}

#pragma once
// The printer model fed bytes directly, with the small helpers every model
// test needs: frames with and without checksum, the status bytes, the
// error number of a refused command and the paper printed since a mark.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/printer_model.h"
#include "sim_process.h"

namespace tavo_sim {

class ModelTest : public testing::Test {
 protected:
  std::string send(const std::string& bytes) { return model.feed(bytes); }
  // A frame with its checksum, as the library sends commands.
  std::string command(const std::string& content) { return send(sim_test::frame(content, true)); }
  // A frame without checksum, as the library sends the identification queries.
  std::string query(const std::string& content) { return send(sim_test::frame(content)); }

  unsigned char enq() {
    const std::string answer = send("\x05");
    return answer.size() == 1 ? static_cast<unsigned char>(answer[0]) : 0;
  }

  // 0 when the printer executed the last command, else its error number.
  int refusal() {
    if ((enq() & 0x06) == 0x04) return 0;
    const std::string answer = query("#n");
    const std::size_t tag = answer.find("#E");
    return tag == std::string::npos ? -1 : std::stoi(answer.substr(tag + 2));
  }

  // Runs the command and returns what refusal() says about it.
  int refusalOf(const std::string& content) {
    command(content);
    return refusal();
  }

  std::size_t mark() const { return paper.linesPrinted(); }
  std::vector<std::string> paperSince(std::size_t mark) const {
    return paper.lastLines(paper.linesPrinted() - mark);
  }

  static std::string rule(char c) { return std::string(40, c); }

  void openReceipt() { ASSERT_EQ(refusalOf("0;1;0;1;0$hKasa 1\r\r"), 0); }
  void sell(const std::string& rate, const std::string& amount) {
    ASSERT_EQ(refusalOf("1;0;0^lTowar\r1\r" + rate + "/" + amount + "/" + amount + "/"), 0);
  }
  void closeReceipt(const std::string& total) {
    ASSERT_EQ(refusalOf("0;0;0;0;0;0$e\r0/" + total + "/0/"), 0);
  }

  Faults faults;
  PaperRoll paper;
  PrinterModel model{faults, paper};
};

}  // namespace tavo_sim

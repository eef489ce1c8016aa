// The descriptor on which the terminal that the screen is written to sends
// its answers, when the run can read them.
#pragma once

namespace zembrax {

// input_fd when it is the output's terminal, else the controlling terminal
// when the output is that one (opened here and closed when this goes), else
// none.
class AnswerDescriptor {
 public:
  AnswerDescriptor(int input_fd, int output_fd);
  ~AnswerDescriptor();
  AnswerDescriptor(const AnswerDescriptor&) = delete;
  AnswerDescriptor& operator=(const AnswerDescriptor&) = delete;

  // -1 when there is none.
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool opened_ = false;
};

}  // namespace zembrax

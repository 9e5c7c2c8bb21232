#pragma once
#include <QLoggingCategory>
#include <QString>
#include <mutex>
#include <string>
#include <vector>

// Captures the messages of one logging category, of every level, for the
// lifetime of the object (the category's levels are restored afterwards).
// Other categories go to the handler that was installed before.
class LogRecorder {
 public:
  // Categories are declared const; switching their levels is what a test may do.
  explicit LogRecorder(const QLoggingCategory& category) : category_(const_cast<QLoggingCategory&>(category)) {
    for (QtMsgType t : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg}) {
      wasEnabled_.push_back(category_.isEnabled(t));
      category_.setEnabled(t, true);
    }
    Current() = this;
    previous_ = qInstallMessageHandler(&Record);
  }
  ~LogRecorder() {
    qInstallMessageHandler(previous_);
    Current() = nullptr;
    int i = 0;
    for (QtMsgType t : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg}) category_.setEnabled(t, wasEnabled_[i++]);
  }

  struct Line {
    QtMsgType type;
    std::string text;
  };
  std::vector<Line> Lines() {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
  }

 private:
  static LogRecorder*& Current() {
    static LogRecorder* current = nullptr;
    return current;
  }
  static void Record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    LogRecorder* self = Current();
    if (self && context.category && std::string(context.category) == self->category_.categoryName()) {
      std::lock_guard<std::mutex> hold(self->lock_);
      self->lines_.push_back({type, text.toStdString()});
    } else if (self && self->previous_) {
      self->previous_(type, context, text);
    }
  }

  QLoggingCategory& category_;
  std::vector<bool> wasEnabled_;
  QtMessageHandler previous_ = nullptr;
  std::mutex lock_;
  std::vector<Line> lines_;
};

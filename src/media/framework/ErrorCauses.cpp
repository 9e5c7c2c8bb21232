/*
 * Keeps one process-wide list of cause texts, in insertion order and without duplicates. Both the
 * list and its mutex are function-local statics, so Add, Text and ClearForTesting all share that
 * one lock.
 */
#include "media/framework/ErrorCauses.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace media {
namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::string>& Causes() {
  static std::vector<std::string> causes;
  return causes;
}

}  // namespace

void ErrorCauses::Add(const std::string& cause) {
  const std::lock_guard<std::mutex> hold(Lock());
  auto& causes = Causes();
  // A cause already present is ignored, so repeated reports add it once.
  if (std::find(causes.begin(), causes.end(), cause) == causes.end()) causes.push_back(cause);
}

std::string ErrorCauses::Text() {
  const std::lock_guard<std::mutex> hold(Lock());
  std::string text;
  for (const std::string& cause : Causes()) text += cause + " ";
  return text;
}

void ErrorCauses::ClearForTesting() {
  const std::lock_guard<std::mutex> hold(Lock());
  Causes().clear();
}

}  // namespace media

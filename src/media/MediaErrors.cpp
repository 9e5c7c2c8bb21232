#include "media/MediaErrors.h"

#include <QCoreApplication>
#include <cstdio>

#include "media/framework/ErrorCauses.h"
#include "media/framework/ErrorText.h"

namespace media {

std::string MediaErrorText(HRESULT result) {
  char buffer[256] = {};
  AMGetErrorTextA(result, buffer, sizeof buffer);
  if (!buffer[0]) return {};
  // The platform's texts are English; the program's catalogue has them in the
  // user's language.
  return QCoreApplication::translate("media", buffer).toStdString();
}

HRESULT CheckMediaResult(HRESULT result) {
  if (SUCCEEDED(result)) return result;
  char code[16];
  std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(result));
  const std::string causes = ErrorCauses::Text();
  throw EDirectShowException(MediaErrorText(result) + " " + causes + "($" + code + ").", result);
}

}  // namespace media

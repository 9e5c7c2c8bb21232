/*
 * Runs ffprobe and ffmpeg as child processes and turns what they print into plain structs.
 * ProbeMedia parses ffprobe's JSON description of format and streams. DecodeVideo decodes the
 * video through ffmpeg's showinfo filter and reads one log line per frame. FirstFrameColour
 * decodes one frame scaled down to raw RGB and takes a per-channel median. Run is the shared
 * helper for the two that read standard output.
 */
#include "media/gst/MediaProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <algorithm>

namespace gsttest {
namespace {

// Runs a program to its end (or kills it at the limit); its standard output,
// and whether it exited cleanly with 0.
bool Run(const QString& program, const QStringList& arguments, int timeoutMs, QByteArray& output) {
  // Waits up to 5 s for the start. A process that outlives timeoutMs is killed and given 2 s to
  // end. Whatever it wrote up to then is still returned, but the call counts as a failure.
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(5000)) return false;
  const bool finished = process.waitForFinished(timeoutMs);
  if (!finished) {
    process.kill();
    process.waitForFinished(2000);
  }
  output = process.readAllStandardOutput();
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Example: "30000/1001" gives about 29.97. Anything without exactly two parts, or with a zero
// denominator such as "0/0", gives 0.
double Rate(const QString& fraction) {
  const QStringList parts = fraction.split('/');
  if (parts.size() != 2 || parts[1].toDouble() == 0) return 0;
  return parts[0].toDouble() / parts[1].toDouble();
}

}  // namespace

// ok reflects only the process outcome; the JSON is read even when it failed. Absent fields come
// out as empty strings and zeros. duration and bit_rate arrive as JSON strings, hence the
// conversion through toString.
ProbedMedia ProbeMedia(const std::string& url, int timeoutMs) {
  QByteArray output;
  ProbedMedia media;
  media.ok = Run("ffprobe", {"-v", "error", "-of", "json", "-show_format", "-show_streams", QString::fromStdString(url)},
                 timeoutMs, output);
  const QJsonObject root = QJsonDocument::fromJson(output).object();
  const QJsonObject format = root["format"].toObject();
  media.format = format["format_name"].toString().toStdString();
  media.duration = format["duration"].toString().toDouble();
  media.bitsPerSecond = format["bit_rate"].toString().toDouble();
  for (const QJsonValue& value : root["streams"].toArray()) {
    const QJsonObject s = value.toObject();
    // Audio streams have no width or height, so those stay 0.
    media.streams.push_back({s["codec_type"].toString().toStdString(), s["codec_name"].toString().toStdString(),
                             s["width"].toInt(), s["height"].toInt(), Rate(s["r_frame_rate"].toString())});
  }
  return media;
}

DecodedMedia DecodeVideo(const std::string& url, int maxFrames, int timeoutMs) {
  // Each log line tagged with its level; one info line per decoded frame
  // with its time, read back below.
  QStringList arguments{"-loglevel", "level+info", "-nostdin", "-i", QString::fromStdString(url), "-map", "0:v:0"};
  // A maxFrames of 0 or less decodes everything.
  if (maxFrames > 0) arguments << "-frames:v" << QString::number(maxFrames);
  // The null muxer discards the decoded frames; only the showinfo log is wanted.
  arguments << "-vf" << "showinfo" << "-f" << "null" << "-";
  QProcess process;
  // ffmpeg logs to standard error, so both channels are merged and read as one log.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start("ffmpeg", arguments);
  DecodedMedia decoded;
  if (!process.waitForStarted(5000)) return decoded;
  const bool finished = process.waitForFinished(timeoutMs);
  if (!finished) {
    process.kill();
    process.waitForFinished(2000);
  }
  const QString log = QString::fromUtf8(process.readAll());
  bool failed = false;
  for (const QString& line : log.split('\n')) {
    // Warnings are collected into problems, but only error lines make the decode fail.
    if (line.contains("[error]") || line.contains("[warning]")) decoded.problems += line.toStdString() + "\n";
    failed = failed || line.contains("[error]");
    const int at = line.indexOf(" pts_time:");
    if (!line.contains("Parsed_showinfo") || at < 0) continue;
    if (decoded.frames == 0) decoded.firstIsKey = line.contains(" iskey:1");
    ++decoded.frames;
    // Skipping the 10 characters of " pts_time:" leaves the value; the section ends at the next
    // space. Example: " pts_time:1.5 duration:..." gives 1.5.
    decoded.lastFrame = line.mid(at + 10).section(' ', 0, 0).toDouble();
  }
  decoded.ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && !failed;
  return decoded;
}

std::vector<int> FirstFrameColour(const std::string& url, int timeoutMs) {
  constexpr int kPixels = 32 * 24;
  QByteArray output;
  Run("ffmpeg",
      {"-v", "error", "-nostdin", "-i", QString::fromStdString(url), "-frames:v", "1", "-vf", "scale=32:24:flags=area",
       "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
      timeoutMs, output);
  // A 32×24 RGB frame is exactly 2304 bytes, and any other size is treated as no frame.
  if (output.size() != kPixels * 3) return {};
  // The median of each channel: the background, which moving patterns do not
  // shift.
  std::vector<int> colour;
  for (int c = 0; c < 3; ++c) {
    std::vector<int> values;
    for (int i = c; i < output.size(); i += 3) values.push_back(static_cast<unsigned char>(output[i]));
    // With 768 values, nth_element places the 385th smallest at index 384, the upper of the two
    // middle values.
    std::nth_element(values.begin(), values.begin() + kPixels / 2, values.end());
    colour.push_back(values[kPixels / 2]);
  }
  return colour;
}

}  // namespace gsttest

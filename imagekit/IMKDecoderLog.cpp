/*
 * Logs a decoder's message after the reader's name, and the file's path when one is given.
 */
#include "imagekit/IMKDecoderLog.h"

#include "framework/core/LLKFLog.h"

void IMKFDecoderLog(const char* reader, const char* file, const char* text) {
  if (file) LLKFLog("%s : %s : %s", reader, file, text);
  else LLKFLog("%s : %s", reader, text);
}

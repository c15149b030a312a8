/*
 * Sends libjpeg's messages to the decoder log under a label and a file name, and turns a fatal
 * error into a log line and a long jump to the record's jmp_buf; IMKFJPEGErrorsOf casts err back
 * to the whole record, which works because manager is its first field.
 */
#include "imagekit/IMKTJPEGErrors.h"

#include "imagekit/IMKDecoderLog.h"

namespace {

void outputMessage(j_common_ptr info) {
  // JMSG_LENGTH_MAX bounds what format_message writes.
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  IMKFJPEGErrorsLog(info, text);
}

}  // namespace

jpeg_error_mgr* IMKFJPEGErrorsInit(IMKTJPEGErrors* errors, const char* label, const char* file) {
  jpeg_error_mgr* manager = jpeg_std_error(&errors->manager);
  errors->label = label;
  errors->file = file;
  errors->standardEmitMessage = manager->emit_message;
  manager->error_exit = IMKFJPEGErrorExit;
  manager->output_message = outputMessage;
  return manager;
}

IMKTJPEGErrors& IMKFJPEGErrorsOf(j_common_ptr info) { return *reinterpret_cast<IMKTJPEGErrors*>(info->err); }

void IMKFJPEGErrorsLog(j_common_ptr info, const char* text) {
  const IMKTJPEGErrors& errors = IMKFJPEGErrorsOf(info);
  IMKFDecoderLog(errors.label, errors.file, text);
}

void IMKFJPEGErrorExit(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(IMKFJPEGErrorsOf(info).jump, 1);
}

#pragma once
// Inside the kit: a decoder's message in the log, after the reader's name and the file it reads
// (none for bytes in memory), so every decoder's lines read alike:
// "IMKFImageLoadFromFile : /data/a.png : tRNS: CRC error".
void IMKFDecoderLog(const char* reader, const char* file, const char* text);

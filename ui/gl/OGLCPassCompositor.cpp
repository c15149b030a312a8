/*
 * Keeps one texture per 2D layer with a CPU shadow copy of what each texture holds, and draws a
 * layer over the framebuffer as a blended full-screen quad. take() uploads a layer's frame and
 * answers the rows that really changed. draw() then repaints just those rows. make() builds the
 * program, vertex array and textures that both rely on.
 */
#include "ui/gl/OGLCPassCompositor.h"

#include <epoxy/gl.h>

#include <cstring>

#include "framework/core/LLKFLog.h"

namespace {

// No vertex buffer: the four corners come from gl_VertexID. uv flips y so the layer's top row,
// uploaded first, shows at the top.
const char* const kVertexShader = R"(#version 330 core
out vec2 uv;
const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
void main() {
  vec2 corner = corners[gl_VertexID];
  uv = vec2((corner.x + 1.0) * 0.5, (1.0 - corner.y) * 0.5);
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D layer;
in vec2 uv;
out vec4 color;
void main() {
  color = texture(layer, uv);
}
)";

// Answers 0 on failure after logging up to 511 characters of the compiler's log.
GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    LLKFLog("OGLCPassCompositor : shader failed : %s", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::unique_ptr<OGLCPassCompositor> OGLCPassCompositor::make() {
  std::unique_ptr<OGLCPassCompositor> compositor(new OGLCPassCompositor());
  GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
  GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return nullptr;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // The linked program keeps the compiled code, so the shader objects are no longer needed.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(program);
    return nullptr;
  }
  compositor->program_ = program;
  glGenVertexArrays(1, &compositor->vertexArray_);
  glGenTextures(OGLC2DContext::kLayers, compositor->textures_);
  // Nearest filtering and edge clamping, for a layer drawn pixel for pixel over a framebuffer of
  // its size.
  for (GLuint texture : compositor->textures_) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return compositor;
}

OGLCPassCompositor::~OGLCPassCompositor() {
  glDeleteTextures(OGLC2DContext::kLayers, textures_);
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  if (program_) glDeleteProgram(program_);
}

OGLTRowSpan OGLCPassCompositor::take(OGLC2DContext& context, int layer) {
  // An out-of-range layer or a context without pixels answers an empty span and leaves the texture
  // untouched.
  if (layer < 0 || layer >= OGLC2DContext::kLayers || !context.pixels()) return {};
  drawn_[layer] = context.drawn();
  int width = context.pixelWidth(), height = context.pixelHeight();
  OGLTRowSpan rows = context.takeChangedRows();
  glBindTexture(GL_TEXTURE_2D, textures_[layer]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Rows may be padded: a stride of 4096 bytes for a 1000-pixel width gives a row length of 1024
  // pixels.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, context.stride() / 4);
  // A new or resized surface is uploaded whole, its shadow replaced, and every row reported,
  // whatever takeChangedRows said.
  if (width != widths_[layer] || height != heights_[layer]) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, context.pixels());
    widths_[layer] = width;
    heights_[layer] = height;
    size_t bytes = static_cast<size_t>(context.stride()) * static_cast<size_t>(height);
    shadows_[layer].assign(context.pixels(), context.pixels() + bytes);
    rows = {0, height};
  } else if (!rows.empty()) {
    rows = upload(context, layer, rows);
  }
  // Restored so later uploads elsewhere read tightly packed rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  return rows;
}

void OGLCPassCompositor::draw(int layer, OGLTRowSpan rows) const {
  if (layer < 0 || layer >= OGLC2DContext::kLayers || !drawn_[layer] || rows.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  // GL counts rows from the bottom.
  glEnable(GL_SCISSOR_TEST);
  // Height 600 with rows 100 to 150 gives a scissor from y 450, 50 rows high.
  glScissor(0, heights_[layer] - rows.bottom, widths_[layer], rows.bottom - rows.top);
  glEnable(GL_BLEND);
  // The layer's pixels are premultiplied, so the source is added whole and the framebuffer is
  // dimmed by its alpha.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textures_[layer]);
  glUniform1i(glGetUniformLocation(program_, "layer"), 0);
  glBindVertexArray(vertexArray_);
  // Four strip vertices cover the viewport; the scissor limits the pixels written to the rows
  // asked for.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_SCISSOR_TEST);
}

// Uploads the runs of rows that differ from the shadow copy, and updates the copy; answers the
// span from the first to the last row that differed.
OGLTRowSpan OGLCPassCompositor::upload(const OGLC2DContext& context, int layer, OGLTRowSpan rows) {
  auto stride = static_cast<size_t>(context.stride());
  const uint8_t* pixels = context.pixels();
  uint8_t* shadow = shadows_[layer].data();
  // Compares a whole stride, padding included, against the shadow.
  auto differs = [&](int y) {
    size_t offset = static_cast<size_t>(y) * stride;
    return std::memcmp(pixels + offset, shadow + offset, stride) != 0;
  };
  OGLTRowSpan changed;
  // Walks the rows, grouping consecutive differing rows into runs so each run is one upload.
  for (int y = rows.top; y < rows.bottom;) {
    if (!differs(y)) {
      ++y;
      continue;
    }
    int first = y++;
    while (y < rows.bottom && differs(y)) ++y;
    size_t offset = static_cast<size_t>(first) * stride, length = static_cast<size_t>(y - first) * stride;
    std::memcpy(shadow + offset, pixels + offset, length);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, context.pixelWidth(), y - first, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    pixels + offset);
    // Rows 2, 3 and 7 differing within 0 to 10 upload 2 to 4 and 7 to 8, and answer 2 to 8.
    changed = {changed.empty() ? first : changed.top, y};
  }
  return changed;
}

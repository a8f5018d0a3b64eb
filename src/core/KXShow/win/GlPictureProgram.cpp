/*
 * Builds the shader program and the plane textures for one kind of picture, then draws by
 * uploading the planes and covering the viewport with two triangles. Create leaves the program,
 * the vertex arrays and the textures bound in the current context, and Draw relies on finding them
 * so. The object itself remembers just the size that the textures were allocated for.
 */
#include "KXShow/win/GlPictureProgram.h"

#include "KXShow/ColourMatrix.h"

#include <GL/glew.h>

#include <span>
#include <utility>

namespace {

constexpr char kPrecision[] = R"(
    #ifdef GL_ES
    precision mediump float;
    #endif
    varying vec2 textureOut;
)";

constexpr char kVertexShader[] = R"(
    attribute vec4 vertexIn;
    attribute vec2 textureIn;
    void main()
    {
        gl_Position = vertexIn;
        textureOut = textureIn;
    }
)";

constexpr char kReadI420[] = R"(
    uniform sampler2D tex_y, tex_u, tex_v;
    vec3 readYuv()
    {
        return vec3(texture2D(tex_y, textureOut).r, texture2D(tex_u, textureOut).r, texture2D(tex_v, textureOut).r);
    }
)";

// A GL_LUMINANCE_ALPHA texture gives the first byte of a pair as r and the second as a, so `.ra`
// picks up both chroma values.
constexpr char kReadNV12[] = R"(
    uniform sampler2D textureY, textureUV;
    vec3 readYuv()
    {
        return vec3(texture2D(textureY, textureOut).r, texture2D(textureUV, textureOut).ra);
    }
)";

constexpr char kFragmentShader[] = R"(
    uniform vec4 toRgb[3];
    void main()
    {
        vec4 yuv = vec4(readYuv(), 1.0);
        gl_FragColor = vec4(dot(toRgb[0], yuv), dot(toRgb[1], yuv), dot(toRgb[2], yuv), 1.0);
    }
)";

// Some drivers draw nothing unless attribute 0 is in use.
constexpr GLuint kVertexAttribute = 0;
constexpr GLuint kTextureAttribute = 1;

// One triangle strip, with the picture's first row at the top.
constexpr GLfloat kVertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
// The first row uploaded lies at texture coordinate 0, so the bottom corners take 1 and the top
// corners 0.
constexpr GLfloat kTextureCoordinates[] = {0, 1, 1, 1, 0, 0, 1, 0};

// A plane is the texture of the unit with its index.
struct PlaneFormat {
    const char* sampler;
    GLenum format;
    int bytesPerSample;
    int subsampling;
};

constexpr PlaneFormat kI420Planes[] = {
    {"tex_y", GL_LUMINANCE, 1, 1}, {"tex_u", GL_LUMINANCE, 1, 2}, {"tex_v", GL_LUMINANCE, 1, 2}};
constexpr PlaneFormat kNV12Planes[] = {{"textureY", GL_LUMINANCE, 1, 1}, {"textureUV", GL_LUMINANCE_ALPHA, 2, 2}};

std::span<const PlaneFormat> PlaneFormats(PictureKind kind)
{
    return kind == PictureKind::I420 ? std::span<const PlaneFormat>(kI420Planes) : kNV12Planes;
}

void AttachShader(GLuint program, GLenum type, std::initializer_list<const char*> sources)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, GLsizei(sources.size()), sources.begin(), nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    // This only marks the shader: it lives on for as long as it is attached to the program.
    glDeleteShader(shader);
}

// 0 on failure; a shader that did not compile fails the link.
GLuint CreateProgram(PictureKind kind)
{
    const GLuint program = glCreateProgram();
    AttachShader(program, GL_VERTEX_SHADER, {kPrecision, kVertexShader});
    AttachShader(program, GL_FRAGMENT_SHADER,
                 {kPrecision, kind == PictureKind::I420 ? kReadI420 : kReadNV12, kFragmentShader});
    // Locations bound here take effect at the next link, so this must come before glLinkProgram.
    glBindAttribLocation(program, kVertexAttribute, "vertexIn");
    glBindAttribLocation(program, kTextureAttribute, "textureIn");
    glLinkProgram(program);

    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}

void BindVertexArrays()
{
    // With no buffer object bound, OpenGL keeps the pointer and reads the array at each draw, so
    // the arrays must have static storage.
    glVertexAttribPointer(kVertexAttribute, 2, GL_FLOAT, GL_FALSE, 0, kVertices);
    glEnableVertexAttribArray(kVertexAttribute);
    glVertexAttribPointer(kTextureAttribute, 2, GL_FLOAT, GL_FALSE, 0, kTextureCoordinates);
    glEnableVertexAttribArray(kTextureAttribute);
}

void CreateTextures(GLuint program, PictureKind kind)
{
    GLint unit = 0;
    for (const PlaneFormat& plane : PlaneFormats(kind)) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The default filter for shrinking needs mipmaps, which are not made here; without this
        // line the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // glUniform1i writes to the program in use, so glUseProgram has to come before this
        // function.
        glUniform1i(glGetUniformLocation(program, plane.sampler), unit++);
    }
    // Rows are taken to follow each other without padding beyond the stride. With the default of
    // 4, a one-byte plane with a stride of 178 would be read as if its rows were 180 bytes apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

} // namespace

std::unique_ptr<GlPictureProgram> GlPictureProgram::Create(PictureKind kind)
{
    const GLuint program = CreateProgram(kind);
    if (!program)
        return nullptr;

    glUseProgram(program);
    const ColourMatrix matrix = DisplayColourMatrix();
    glUniform4fv(glGetUniformLocation(program, "toRgb"), GLsizei(matrix.size()), matrix[0].data());
    BindVertexArrays();
    CreateTextures(program, kind);
    return std::make_unique<GlPictureProgram>();
}

void GlPictureProgram::Draw(const PlanarPicture& picture)
{
    Upload(picture);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// The picture must be of the kind that the program was made for, since the samplers were tied to
// their units by that kind.
void GlPictureProgram::Upload(const PlanarPicture& picture)
{
    // Storage is allocated anew only when the size changes; otherwise the pixels are replaced in
    // place.
    const bool allocate = std::exchange(m_textureSize, picture.size) != picture.size;
    const std::span<const PlaneFormat> formats = PlaneFormats(picture.kind);
    for (size_t unit = 0; unit < formats.size(); ++unit) {
        const PlaneFormat& format = formats[unit];
        const PlanarPicture::Plane& plane = picture.planes[unit];
        const int width = picture.size.width / format.subsampling;
        const int height = picture.size.height / format.subsampling;

        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        // OpenGL wants the row length in pixels, not bytes: an NV12 chroma stride of 1920 bytes is
        // 960 pairs.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, plane.stride / format.bytesPerSample);
        if (allocate)
            glTexImage2D(GL_TEXTURE_2D, 0, format.format, width, height, 0, format.format, GL_UNSIGNED_BYTE,
                         plane.data);
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format.format, GL_UNSIGNED_BYTE, plane.data);
    }
}

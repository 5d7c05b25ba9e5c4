// OpenGLDevice -- the graphics device on an OpenGL context: texture upload under the program's own names, frame state and batches.
#include "render/OpenGLDevice.h"

#include "core/DebugSystem.h"
#include "core/system/GraphicsSystem.h"
#include "resources/shaders/ShaderRenderState.h"
#include "resources/shaders/Shader.h"
#include "resources/shaders/ShaderStage.h"
#include "resources/textures/DxtCodec.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace {

// Finds name as a whole entry of the space-separated extension list: a hit counts only when it
// starts the list or follows a space, and ends at a space or the list's end. Looking for
// "GL_EXT_texture" in "GL_EXT_texture_compression_s3tc" finds the text but fails the end test, so
// the search goes on.
bool OpenGLDeviceHasExtension(const char* extensions, const char* name)
{
    // A null list, which glGetString gives on an error, reports every extension as absent.
    if (!extensions)
        return false;
    size_t length = std::strlen(name);
    // Restarting one character past each hit tests every occurrence, so a partial match early in
    // the list cannot hide a whole match later.
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        bool starts = at == extensions || at[-1] == ' ';
        bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

uint32_t OpenGLDeviceMinFilter(TextureFilter filter)
{
    // kLinear, and any value the switch does not name, reaches GL_LINEAR, which samples no mip
    // levels.
    switch (filter) {
    case TextureFilter::kLinearMipmapNearest:
        return GL_LINEAR_MIPMAP_NEAREST;
    case TextureFilter::kLinearMipmapLinear:
        return GL_LINEAR_MIPMAP_LINEAR;
    case TextureFilter::kLinear:
        break;
    }
    return GL_LINEAR;
}

uint32_t OpenGLDeviceCompressedFormat(PixelFormat format)
{
    // Any format but DXT1 and DXT3 maps to DXT5; UploadLevel calls this only for the three DXT
    // formats.
    switch (format) {
    case PixelFormat::kDxt1:
        return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case PixelFormat::kDxt3:
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default:
        return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

DxtMode OpenGLDeviceDxtMode(PixelFormat format)
{
    if (format == PixelFormat::kDxt1)
        return DxtMode::kDxt1;
    // Makes the same choice as OpenGLDeviceCompressedFormat, so the software decoder uses the
    // variant the driver would have been given.
    return format == PixelFormat::kDxt3 ? DxtMode::kDxt3 : DxtMode::kDxt5;
}

} // namespace

OpenGLDevice::OpenGLDevice(GraphicsSystem& display) : GraphicsDevice(kFirstTextureName), display(display) {}

void OpenGLDevice::MakeCurrent()
{
    display.MakeCurrent();
}

void OpenGLDevice::ReleaseCurrent()
{
    display.ReleaseContext();
}

void OpenGLDevice::StartDisplay()
{
    // The capability queries and state calls need the context current, and releasing it afterwards
    // lets another thread take it.
    AcquireContext();
    ReadCapabilities();
    SetInitialState();
    ReleaseContext();
}

void OpenGLDevice::ReadCapabilities()
{
    auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    };
    // A null string reads as empty, so a driver that gives neither still yields ", ".
    driverName = text(GL_RENDERER) + ", " + text(GL_VERSION);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    compressedTexImage = reinterpret_cast<CompressedTexImage>(display.GetProcAddress("glCompressedTexImage2DARB"));
    // Compressed textures are reported only when the entry point was found and both extensions are
    // listed.
    compressedTextures = compressedTexImage && OpenGLDeviceHasExtension(extensions, "GL_ARB_texture_compression") &&
                         OpenGLDeviceHasExtension(extensions, "GL_EXT_texture_compression_s3tc");
    anisotropy = OpenGLDeviceHasExtension(extensions, "GL_EXT_texture_filter_anisotropic");
    // Without this extension the lock and unlock entry points are never handed to the api.
    if (OpenGLDeviceHasExtension(extensions, "GL_EXT_compiled_vertex_array")) {
        api.SetCompiledArrays(reinterpret_cast<OpenGLApi::LockArraysCall>(display.GetProcAddress("glLockArraysEXT")),
                              reinterpret_cast<OpenGLApi::UnlockArraysCall>(display.GetProcAddress("glUnlockArraysEXT")));
    }
    // Without the extension maxAnisotropy keeps its default of 1.0.
    if (anisotropy)
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    // A failed query leaves side at 0, and the floor then reports 64; the value never goes below
    // 64.
    maxTextureSize = std::max<int32_t>(side, 64);
}

void OpenGLDevice::SetInitialState()
{
    // The cache is cleared before any state is set through it, so everything below is recorded
    // from a fresh start.
    stateCache.Reset();
    // Levels are stored tightly packed, so an RGB row of a small level is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows read back by ReadFramePixels are packed tightly as well.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glClearDepth(1.0);
    // Recorded now but with no effect until something turns GL_CULL_FACE on, since it is switched
    // off below.
    stateCache.CullFace(GL_FRONT);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    stateCache.SetEnabled(GL_TEXTURE_2D, true);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glShadeModel(GL_SMOOTH);
    stateCache.DepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    stateCache.DepthMask(true);
    stateCache.SetEnabled(GL_DEPTH_TEST, true);
    stateCache.ColorMask(true);
    stateCache.SetEnabled(GL_ALPHA_TEST, false);
    // Set while the alpha test is off, so turning the test on without a new func rejects every
    // fragment.
    stateCache.AlphaFunc(GL_NEVER, 0.0f);
    stateCache.SetEnabled(GL_CULL_FACE, false);
    stateCache.SetEnabled(GL_BLEND, false);
    // The stencil operations are recorded only while the test is on.
    stateCache.SetEnabled(GL_STENCIL_TEST, true);
    stateCache.SetStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    stateCache.SetEnabled(GL_STENCIL_TEST, false);
    // Every stencil bit is writable, so a stencil clear sets all of them to the 0 given next.
    glStencilMask(0xFFFFFFFFu);
    glClearStencil(0);
    stateCache.SetEnabled(GL_LIGHTING, false);
    stateCache.SetEnabled(GL_MULTISAMPLE, display.IsMultisampleInUse());
}

// Uploads the mip chain from one packed buffer, halving each level's size with a floor of 1. It
// then sets filtering, anisotropy and repeat wrapping on the bound name, and unbinds it.
void OpenGLDevice::CreateTexture(int32_t textureId, const TextureUpload& upload)
{
    stateCache.BindTexture(static_cast<uint32_t>(textureId));
    size_t offset = 0;
    for (int32_t level = 0; level < upload.levelCount; ++level) {
        // A 256x64 texture gives 128x32 at level 1, 4x1 at level 6 and 1x1 at level 8, since a
        // side never drops below 1.
        int32_t width = std::max(upload.width >> level, 1);
        int32_t height = std::max(upload.height >> level, 1);
        size_t size = TextureLevelBytes(upload.format, width, height);
        // A level whose bytes would run past byteCount stops the upload, so a short buffer yields
        // only the complete levels before it.
        if (offset + size > upload.byteCount)
            break;
        UploadLevel(upload, level, width, height, upload.pixels + offset);
        offset += size;
    }
    // For levelCount 0 or 1 this is 0, the base level alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(upload.levelCount - 1, 0));
    // Magnification is always linear; only minification follows the upload's filter.
    api.SetTextureFilter(static_cast<GLint>(OpenGLDeviceMinFilter(upload.minFilter)), GL_LINEAR);
    // An anisotropy of 0 or less leaves the texture at the driver's default.
    if (anisotropy && upload.anisotropy > 0.0f)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, upload.anisotropy);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Unbinding keeps later texture parameter calls from landing on this texture.
    stateCache.BindTexture(0);
}

void OpenGLDevice::UploadLevel(const TextureUpload& upload, int32_t level, int32_t width, int32_t height,
                               const uint8_t* bytes)
{
    switch (upload.format) {
    case PixelFormat::kRgb:
    case PixelFormat::kRgba: {
        // Both are stored as RGBA8 on the card; for an RGB source GL fills alpha with 1.
        GLenum format = upload.format == PixelFormat::kRgb ? GL_RGB : GL_RGBA;
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE, bytes);
        return;
    }
    case PixelFormat::kDxt1:
    case PixelFormat::kDxt3:
    case PixelFormat::kDxt5:
        break;
    }
    // When the entry point exists, the level goes up still compressed. Its size comes from the
    // same TextureLevelBytes that CreateTexture used to step through the buffer.
    if (compressedTexImage) {
        size_t size = TextureLevelBytes(upload.format, width, height);
        compressedTexImage(GL_TEXTURE_2D, level, OpenGLDeviceCompressedFormat(upload.format), width, height, 0,
                           static_cast<int32_t>(size), bytes);
        return;
    }
    // A driver without S3TC gets the level decoded.
    decoded.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // The buffer was just sized to width * height * 4 and is reused between calls: a 64x64 level
    // needs 16384 bytes.
    DecompressDxtLevel(OpenGLDeviceDxtMode(upload.format), bytes, width, height, 4, decoded.data());
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, decoded.data());
}

void OpenGLDevice::SetTextureAnisotropy(int32_t textureId, float value)
{
    // Without the extension nothing is bound or changed.
    if (!anisotropy)
        return;
    // Unlike the protected upload calls, this takes and releases the context itself.
    AcquireContext();
    stateCache.BindTexture(static_cast<uint32_t>(textureId));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, value);
    stateCache.BindTexture(0);
    ReleaseContext();
}

void OpenGLDevice::DestroyTexture(int32_t textureId)
{
    GLuint name = static_cast<GLuint>(textureId);
    glDeleteTextures(1, &name);
    // A deleted bound texture leaves name 0 bound.
    stateCache.BindTexture(0);
}

void OpenGLDevice::ReplaceTexturePixels(int32_t textureId, int32_t level, const PixelRect& rect, PixelFormat format,
                                        const uint8_t* pixels)
{
    // Any format but kRgb is read as RGBA; rect is given in pixels of the chosen level.
    stateCache.BindTexture(static_cast<uint32_t>(textureId));
    glTexSubImage2D(GL_TEXTURE_2D, level, rect.x, rect.y, rect.width, rect.height,
                    format == PixelFormat::kRgb ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    stateCache.BindTexture(0);
}

bool OpenGLDevice::ReadFramePixels(const PixelRect& rect, uint8_t* rgba)
{
    // With pack alignment 1, rgba must hold width * height * 4 bytes; rect is in window pixels,
    // with GL's origin at the bottom left.
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return glGetError() == GL_NO_ERROR;
}

void OpenGLDevice::SetProjectionMatrix(const Matrix4& projection)
{
    glMatrixMode(GL_PROJECTION);
    // The 16 floats go to GL in the order m is laid out, so m[3][0..2] lands in GL's translation
    // slots, which is where the renderer's SetViewMatrix and SetModelMatrix put the translation.
    glLoadMatrixf(&projection.m[0][0]);
    // Leaves the modelview matrix selected for the calls that follow.
    glMatrixMode(GL_MODELVIEW);
}

void OpenGLDevice::SetModelViewMatrix(const Matrix4& modelView)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&modelView.m[0][0]);
}

void OpenGLDevice::SetViewport(const PixelRect& viewport)
{
    // GL rejects a negative size with GL_INVALID_VALUE, so a negative size is clamped to 0.
    glViewport(viewport.x, viewport.y, std::max(viewport.width, 0), std::max(viewport.height, 0));
}

void OpenGLDevice::SetScissor(bool on, const PixelRect& rect)
{
    if (!on) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The rectangle is set before the test is switched on.
    glScissor(rect.x, rect.y, std::max(rect.width, 0), std::max(rect.height, 0));
    glEnable(GL_SCISSOR_TEST);
}

// Depth and stencil clear to the 1.0 and 0 set in SetInitialState. A buffers value with no known
// flag still calls glClear, with an empty mask.
void OpenGLDevice::Clear(uint32_t buffers, const Color& color, float alpha)
{
    GLbitfield mask = 0;
    if (buffers & kClearColorBuffer) {
        glClearColor(color.r, color.g, color.b, alpha);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (buffers & kClearDepthBuffer)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (buffers & kClearStencilBuffer)
        mask |= GL_STENCIL_BUFFER_BIT;
    // A clear honours the write masks: the buffers it empties are opened first.
    if (mask & GL_COLOR_BUFFER_BIT)
        stateCache.ColorMask(true);
    if (mask & GL_DEPTH_BUFFER_BIT)
        stateCache.DepthMask(true);
    glClear(mask);
}

void OpenGLDevice::Present()
{
    display.SwapBuffers();
}

void OpenGLDevice::DrawBatch(const DeviceBatch& batch)
{
    // The settings are the last ones stored by SetDrawSettings.
    stageDrawer.Draw(batch, drawSettings);
}

/*
 * The sprite clip: a picture made of several frames, of which one shows at
 * a time, as the engine's frame-animation kit builds it from a list of
 * image files. The clip is a display group holding one image per frame; it
 * starts on frame 1.
 */
#pragma once

#include "platform/display/display.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class FrameClip : public Group {
  public:
    struct Passkey {
        explicit Passkey() = default;
    };
    explicit FrameClip(Passkey) {}

    // Makes the clip in parent (the stage when null), each frame w by h
    // units (the file's own size when 0), centred on the clip's origin.
    static std::shared_ptr<FrameClip> create(Group* parent, const std::vector<std::string>& files,
                                             Folder folder, double w = 0, double h = 0);

    // Shows frame n (1-based); a number outside the frames changes nothing.
    void stopAtFrame(int n);
    int currentFrame() const { return m_frame; }
    int totalFrames() const { return static_cast<int>(m_frames.size()); }

  private:
    std::vector<ImagePtr> m_frames;
    int m_frame = 0;
};

using FrameClipPtr = std::shared_ptr<FrameClip>;

} // namespace platform

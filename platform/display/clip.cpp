/*
 * The sprite clip (see clip.h).
 */
#include "platform/display/clip.h"

namespace platform {

// Builds one image per file, all hidden at first, and from then on changes frames by switching
// isVisible alone, so that showing another frame creates no objects.
std::shared_ptr<FrameClip> FrameClip::create(Group* parent, const std::vector<std::string>& files,
                                             Folder folder, double w, double h) {
    auto clip = std::make_shared<FrameClip>(Passkey{});
    if (parent)
        parent->insert(clip);
    else
        Display::stage().insert(clip);
    for (const std::string& file : files) {
        ImagePtr frame = Display::newImageRect(clip.get(), file, folder, w, h);
        frame->isVisible = false;
        clip->m_frames.push_back(frame);
    }
    clip->stopAtFrame(1);
    return clip;
}

void FrameClip::stopAtFrame(int n) {
    // A clip made from an empty list has totalFrames() 0, so even create's call for frame 1
    // returns here and m_frame stays 0.
    if (n < 1 || n > totalFrames())
        return;
    m_frame = n;
    for (int i = 0; i < totalFrames(); ++i)
        m_frames[static_cast<std::size_t>(i)]->isVisible = i + 1 == n;
}

} // namespace platform

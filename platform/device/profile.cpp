/*
 * The device profiles the backends can run as.
 */
#include "platform/device/profile.h"

namespace platform {

namespace {

const DeviceProfile k_profiles[] = {
    {"android", "android", "Android", "Pixel 5", "arm64-v8a", 1080, 2160, 0, "device", true, "portrait"},
    {"iphone", "ios", "iPhone OS", "iPhone13,2", "iPhone13,2", 1170, 2532, 141, "device", false, "portrait"},
    {"iphone8", "ios", "iPhone OS", "iPhone10,4", "iPhone10,4", 750, 1334, 0, "device", false, "portrait"},
    {"ipad", "ios", "iPhone OS", "iPad7,5", "iPad7,5", 1536, 2048, 0, "device", false, "portrait"},
};

} // namespace

const DeviceProfile* find_profile(const std::string& name)
{
    for (const auto& p : k_profiles)
        if (p.name == name)
            return &p;
    return nullptr;
}

std::vector<std::string> profile_names()
{
    std::vector<std::string> names;
    for (const auto& p : k_profiles)
        names.push_back(p.name);
    return names;
}

DeviceProfile& device()
{
    static DeviceProfile current = *find_profile("android");
    return current;
}

void set_device(const DeviceProfile& profile) { device() = profile; }

} // namespace platform

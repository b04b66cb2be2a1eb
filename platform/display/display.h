/*
 * The display tree: a stage holding groups and drawable objects on the
 * 768 x 1024 design canvas. Objects are created at their top-left corner and
 * placed by their anchor point, the centre unless anchorX/anchorY say
 * otherwise, so x and y name where the anchor sits in the parent's
 * coordinates. Groups have no size of their own: their x and y move their
 * origin. Touches are hit-tested through every transform, topmost first.
 */
#pragma once

#include "platform/runtime/runtime.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A colour on the engine's 0-255 scale.
struct Rgba {
    double r = 255, g = 255, b = 255, a = 255;
};

// A fill: nothing, one colour, or a vertical two-colour gradient.
struct Paint {
    enum class Kind { None, Solid, Gradient };
    Kind kind = Kind::None;
    Rgba top;    // the solid colour, or the gradient's upper colour
    Rgba bottom; // the gradient's lower colour
    static Paint none() { return {}; }
    static Paint solid(Rgba c) { return {Kind::Solid, c, c}; }
    static Paint gradient(Rgba top_colour, Rgba bottom_colour) {
        return {Kind::Gradient, top_colour, bottom_colour};
    }
};

struct Bounds {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
    double width() const { return xMax - xMin; }
    double height() const { return yMax - yMin; }
};

struct Point {
    double x = 0, y = 0;
};

// 2D affine transform: (x', y') = (a x + c y + e, b x + d y + f).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Affine then(const Affine& outer) const; // this first, then outer
    Point apply(Point p) const;
    std::optional<Affine> inverse() const;
};

enum class Folder { Resource, Documents, Temporary };

enum class TouchPhase { began, moved, ended, cancelled };
const char* to_string(TouchPhase p);

class DisplayObject;
class Group;

struct TouchEvent {
    TouchPhase phase = TouchPhase::began;
    double x = 0, y = 0;           // content coordinates
    double xStart = 0, yStart = 0; // where the touch began
    double time = 0;               // runtime ms
    std::uint64_t id = 0;          // one id per finger
    std::shared_ptr<DisplayObject> target;
};

struct TapEvent {
    double x = 0, y = 0;
    int numTaps = 1;
    double time = 0;
    std::shared_ptr<DisplayObject> target;
};

using TouchListener = std::function<bool(const TouchEvent&)>;
using TapListener = std::function<bool(const TapEvent&)>;

class DisplayObject : public Animatable, public std::enable_shared_from_this<DisplayObject> {
  public:
    enum class Kind { Group, Rect, RoundedRect, Circle, Line, Polygon, Image, Text, EmbossedText };

    ~DisplayObject() override;
    Kind kind() const { return m_kind; }

    // Placement and look. Public fields, as screens set them directly.
    double x = 0, y = 0;
    double anchorX = 0.5, anchorY = 0.5;
    double xScale = 1, yScale = 1; // a negative scale mirrors
    double rotation = 0;           // degrees, clockwise
    double alpha = 1;              // 0..1
    bool isVisible = true;
    // Takes touches even while invisible or at alpha 0. On a hidden group it
    // lets touches reach the children, which follow their own flags.
    bool isHitTestable = false;
    Paint fill = Paint::solid({255, 255, 255, 255});
    Rgba stroke{0, 0, 0, 0};
    double strokeWidth = 0;
    std::string name; // free label for debugging and dumps
    // Custom fields that screens attach to an object (the row's id, top, bottom).
    Json tag = Json::object();

    // Local size (before scaling). Groups report their content's extent.
    virtual double width() const { return m_width; }
    virtual double height() const { return m_height; }
    void set_size(double w, double h);

    void setFillColor(double r, double g, double b, double a = 255) { fill = Paint::solid({r, g, b, a}); }
    void setFillGradient(Rgba top, Rgba bottom) { fill = Paint::gradient(top, bottom); }
    void setStrokeColor(double r, double g, double b, double a = 255) { stroke = {r, g, b, a}; }

    Group* parent() const { return m_parent; }
    // Detaches from the parent, cancels transitions and drops listeners; the
    // object is inert afterwards and every later call on it is harmless.
    void removeSelf();
    bool removed() const { return m_removed; }
    void toFront();
    void toBack();

    // The object's local box: from (-anchorX*w, -anchorY*h), w by h. Groups: the union of children.
    virtual Bounds local_bounds() const;
    Affine local_transform() const;   // local -> parent
    Affine content_transform() const; // local -> content (stage)
    Bounds contentBounds() const;
    Point localToContent(double lx, double ly) const;
    Point contentToLocal(double cx, double cy) const;
    // Visible when it and all its ancestors are visible with alpha > 0 and it is on the stage.
    bool on_stage() const;
    double effective_alpha() const;

    ListenerId addTouchListener(TouchListener fn);
    ListenerId addTapListener(TapListener fn);
    void removeListener(ListenerId id);
    bool has_touch_listeners() const { return !m_touch.empty() || !m_tap.empty(); }
    // Calls the listeners in order; true when one of them returned true.
    bool deliver_touch(const TouchEvent& e);
    bool deliver_tap(const TapEvent& e);

    // Animatable
    double get_prop(Prop p) const override;
    void set_prop(Prop p, double value) override;
    bool is_alive() const override { return !m_removed; }

  protected:
    explicit DisplayObject(Kind kind) : m_kind(kind) {}
    friend class Group;
    friend struct Display;
    // Marks this object (and a group's children) removed: transitions,
    // listeners and touch focus go, and the object is inert from then on.
    void mark_removed();
    Kind m_kind;
    Group* m_parent = nullptr;
    bool m_removed = false;
    double m_width = 0, m_height = 0;
    std::vector<std::pair<ListenerId, TouchListener>> m_touch;
    std::vector<std::pair<ListenerId, TapListener>> m_tap;
    virtual void on_removed() {}
};

using ObjectPtr = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
  public:
    static std::shared_ptr<Group> create(Group* parent = nullptr);

    void insert(ObjectPtr child);
    void insert(int index, ObjectPtr child); // 1-based, as the engine counts
    void remove(const ObjectPtr& child);
    void remove(int index); // 1-based
    int numChildren() const { return static_cast<int>(m_children.size()); }
    ObjectPtr child(int index) const; // 1-based; nullptr when out of range
    const std::vector<ObjectPtr>& children() const { return m_children; }

    // A mask image (white shows, black hides), centred on the group's origin
    // plus maskX/maskY and scaled by maskScaleX/maskScaleY. Clips hits too.
    void setMask(const std::string& path, Folder folder = Folder::Resource);
    void clearMask() { m_mask.reset(); }
    struct Mask {
        std::string path; // resolved file path
        double width = 0, height = 0;
    };
    const std::optional<Mask>& mask() const { return m_mask; }
    double maskX = 0, maskY = 0, maskScaleX = 1, maskScaleY = 1;

    double width() const override { return local_bounds().width(); }
    double height() const override { return local_bounds().height(); }
    Bounds local_bounds() const override;
    // The mask's rectangle in the group's own coordinates.
    std::optional<Bounds> mask_bounds() const;

    ~Group() override;

  protected:
    Group() : DisplayObject(Kind::Group) {}
    friend class DisplayObject;
    void on_removed() override;
    // Takes a child out of the list without removing it (it moves elsewhere).
    void detach(DisplayObject* child);
    std::vector<ObjectPtr> m_children;
    std::optional<Mask> m_mask;
};

using GroupPtr = std::shared_ptr<Group>;

class ShapeObject : public DisplayObject {
  public:
    double cornerRadius = 0; // rounded rectangles
    double path_radius = 0;  // circles
    // Lines and polygons: points relative to the object's origin. The
    // anchor does not apply to them: the points are drawn as they stand.
    // A line's origin is its first point; a polygon's points are centred on
    // the middle of their bounding box, which sits at x, y.
    std::vector<Point> points;
    // Lines: adds a point given in the coordinates the line was created in.
    void append(double px, double py);
    Bounds local_bounds() const override;

  protected:
    using DisplayObject::DisplayObject;
    friend struct Display;
    Point m_line_origin; // the first point, in the parent's coordinates at creation
};

class ImageObject : public DisplayObject {
  public:
    const std::string& path() const { return m_path; } // resolved file path
    bool missing() const { return m_missing; }         // drawn as a placeholder box
    double natural_width = 0, natural_height = 0;      // pixels of the file
    // Image rects: a sub-rectangle of the file in pixels; empty = the whole file.
    std::optional<Bounds> source_rect;
    // The renderer's note of where it drew the picture in the frame before,
    // which tells a picture at rest (blended from a kept copy) from one on
    // the move (drawn directly). Kept with the object, so that a new picture
    // never inherits the place of one that was freed before it.
    mutable std::string last_drawn_place;

  protected:
    ImageObject() : DisplayObject(Kind::Image) {}
    friend struct Display;
    std::string m_path;
    bool m_missing = false;
};

enum class TextAlign { left, center, right };

class TextObject : public DisplayObject {
  public:
    const std::string& text() const { return m_text; }
    void setText(const std::string& t);
    const std::string& font() const { return m_font; }
    void setFont(const std::string& font);
    double size() const { return m_size; }
    void setSize(double s);
    TextAlign align = TextAlign::left;
    // A box width of 0 means one line per "\n", no wrapping; a box height of 0 grows with the text.
    double box_width() const { return m_box_w; }
    double box_height() const { return m_box_h; }
    // Embossed texts: highlight and shadow colours.
    Rgba emboss_highlight{255, 255, 255, 255};
    Rgba emboss_shadow{0, 0, 0, 255};
    void setTextColor(double r, double g, double b, double a = 255) { setFillColor(r, g, b, a); }

  protected:
    explicit TextObject(Kind kind) : DisplayObject(kind) {}
    friend struct Display;
    void measure();
    std::string m_text, m_font;
    double m_size = 24, m_box_w = 0, m_box_h = 0;
};

using ShapePtr = std::shared_ptr<ShapeObject>;
using ImagePtr = std::shared_ptr<ImageObject>;
using TextPtr = std::shared_ptr<TextObject>;

// Screen geometry, read by the app's layout code.
struct DisplayMetrics {
    double contentWidth = 768, contentHeight = 1024;
    int pixelWidth = 768, pixelHeight = 1024;
    double screenOriginX = 0, screenOriginY = 0;
    double viewableContentWidth = 768, viewableContentHeight = 1024;
    double safeAreaInsetTop = 0; // content units
    double xScale() const { return pixelWidth / contentWidth; }
    double yScale() const { return pixelHeight / contentHeight; }
};

struct TextOptions {
    std::string text;
    double left = 0, top = 0;
    double width = 0, height = 0;
    std::string font = "Helvetica";
    double fontSize = 24;
    TextAlign align = TextAlign::left;
};

// What the display tree needs from the renderer: text measurement and image
// file sizes. The renderer installs its own at start; until then (and in
// tests of the display tree without it) the rough measure stands in: texts
// are measured roughly (0.55 em a character, 1.2 em a line) and every image
// counts as missing.
struct TextSize {
    double width = 0, height = 0;
};
// One line of a laid-out text: where it begins in the text and how many
// bytes it takes (its line end included), and its top and bottom measured
// from the top of the text.
struct TextLine {
    std::size_t start = 0, length = 0;
    double top = 0, bottom = 0;
};
class DisplayServices {
  public:
    virtual ~DisplayServices() = default;
    // The size of a text, wrapped at box_width when it is > 0.
    virtual TextSize measure_text(const std::string& text, const std::string& font, double size,
                                  double box_width, TextAlign align) = 0;
    // The lines of a text laid out as measure_text lays it out.
    virtual std::vector<TextLine> lay_out_lines(const std::string& text, const std::string& font, double size,
                                                double box_width) = 0;
    // The size of an image file; false when it cannot be read.
    virtual bool image_size(const std::string& path, double& width, double& height) = 0;
};
// The rough measure: 0.55 em a character and 1.2 em a line, box widths
// wrapping by line length, whatever the font; no image can be read.
class RoughDisplayServices : public DisplayServices {
  public:
    TextSize measure_text(const std::string& text, const std::string& font, double size, double box_width,
                          TextAlign align) override;
    std::vector<TextLine> lay_out_lines(const std::string& text, const std::string& font, double size,
                                        double box_width) override;
    bool image_size(const std::string& path, double& width, double& height) override;
};
// Installs the services the display tree uses; null puts the rough measure back.
void set_display_services(DisplayServices* services);
// The installed services, else the rough measure.
DisplayServices& display_services();
// The lines of a text, as the installed services lay it out.
std::vector<TextLine> text_lines_of(const std::string& text, const std::string& font, double size,
                                    double box_width);

// The factory and the stage, as the engine's display library offers them.
// Every creator inserts into the given parent, or into the stage when parent is null.
struct Display {
    static Group& stage();
    static GroupPtr stage_ptr();
    static DisplayMetrics& metrics();
    // Sets the pixel size and safe-area inset (pixels) of the device screen.
    static void configure(int pixel_width, int pixel_height, double safe_top_px);
    // Removes everything from the stage and clears focus (used between test runs).
    static void reset();

    static GroupPtr newGroup(Group* parent = nullptr);
    static ShapePtr newRect(Group* parent, double left, double top, double w, double h);
    static ShapePtr newRoundedRect(Group* parent, double left, double top, double w, double h, double radius);
    static ShapePtr newCircle(Group* parent, double cx, double cy, double radius);
    static ShapePtr newLine(Group* parent, double x1, double y1, double x2, double y2);
    static ShapePtr newPolygon(Group* parent, double cx, double cy, const std::vector<Point>& vertices);
    // newImage: the file's natural size, top-left at left, top. newImageRect:
    // the given size when w and h are > 0 (else the natural size), top-left at
    // 0, 0. A file that cannot be read gives missing() with that size, or a
    // 100 x 100 box when there is none; each such path is logged once.
    static ImagePtr newImage(Group* parent, const std::string& file, Folder folder, double left = 0,
                             double top = 0);
    static ImagePtr newImageRect(Group* parent, const std::string& file, Folder folder, double w, double h);
    static TextPtr newText(Group* parent, const TextOptions& options);
    static TextPtr newEmbossedText(Group* parent, const TextOptions& options);

    // Per-touch focus: every later event of that touch goes to obj only.
    // The focus of a touch id ends with that touch's ended or cancelled phase.
    // A null object clears the focus of that touch (id 0 clears all).
    static void setFocus(const ObjectPtr& obj, std::uint64_t touch_id = 0);
    static ObjectPtr focus(std::uint64_t touch_id);
    // Drops every touch focus that obj holds (removeSelf calls it).
    static void release_focus_of(const DisplayObject* obj);

    // Feeds one touch from a backend, in content coordinates. With a focus
    // the focus object alone gets it; otherwise the objects under the point,
    // topmost first, until a listener returns true, and then the stage. An
    // ended phase within 10 units of where the touch began also sends a tap
    // to the objects under the release point, in the same way. Returns true
    // when some listener handled it.
    static bool touch(TouchPhase phase, double x, double y, std::uint64_t id, double time);
    // Topmost-first list of on-screen objects whose box contains the point;
    // a group follows its children in the list when one of them is hit. A
    // group's mask rectangle clips the hits of its children.
    static std::vector<ObjectPtr> hit_test(double x, double y);
};

} // namespace platform

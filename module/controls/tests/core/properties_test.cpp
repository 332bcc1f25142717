/*
 * These tests check the properties of the list: the table that describes them, their defaults,
 * which reads and writes each mode allows, and how they are stored and loaded. Several walk the
 * table row by row and derive what to expect from the row's type, access and effect flags, so a
 * row that disagrees with the model shows up by name. Others follow a value further, from a
 * written colour or picture to the active copy used for the current state, or through a settings
 * file into a second model. Design mode and run time accept different writes, so many tests set
 * values in one mode and then switch userMode.
 */
#include "model_fixture.h"

#include "controls/property_bag.h"
#include "profile/profile.h"
#include "runtime/error.h"
#include "testing/temp_dir.h"

#include <QImage>

#include <fstream>

using namespace zam::controls;
using namespace zam::controls::testing;
using zam::runtime::Error;

namespace {

// Returns 0 when f raises nothing, which lets the access table below use 0 for an allowed read or
// write.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

using Properties = ModelFixture;

// A value different from the property's default, of its type.
PropertyValue offDefault(const PropertyInfo& row, const PropertyValue& current, const std::string& picture) {
    switch (row.type) {
    // Adding the id gives each colour property a different value, so two colours swapped while
    // storing or loading would be noticed.
    case PropType::Colour: return int32_t(0x123456 + int32_t(row.id));
    case PropType::Boolean: return !std::get<bool>(current);
    case PropType::Long:
    // Adds 3 to whatever is there: a MultiSelect of 0 becomes 3, the value expected later in the
    // stored file.
    case PropType::Integer: return std::get<int32_t>(current) + 3;
    case PropType::Single: return 22.5f;
    case PropType::Text: return std::string("stored text");
    case PropType::Font: return FontInfo{"Serif", 12, true, false, true, false};
    case PropType::Picture: return LoadPicture(picture);
    // Types without a case come back unchanged, so for them the result is not off its default.
    default: return current;
    }
}

} // namespace

TEST_F(Properties, TableHoldsEveryPropertyOnce) {
    // The three sizes change together with the table. The written list has one key more than the
    // read list and ends with ListIndex.
    EXPECT_EQ(PropertyTable().size(), 88u);
    EXPECT_EQ(StoredKeysRead().size(), 76u);
    EXPECT_EQ(StoredKeysWritten().size(), 77u);
    EXPECT_EQ(StoredKeysWritten().back(), Prop::ListIndex);
    // Reading order: the font and the pictures first, then the table's own order of keys.
    const auto keys = StoredKeysRead();
    auto at = [&](Prop id) { return std::find(keys.begin(), keys.end(), id) - keys.begin(); };
    EXPECT_EQ(keys[0], Prop::ListFont);
    EXPECT_EQ(keys[1], Prop::Picture);
    EXPECT_EQ(keys[2], Prop::DisPicture);
    EXPECT_LT(at(Prop::CurveTopLeft), at(Prop::CurveBottomLeft));
    EXPECT_LT(at(Prop::ThumbBorderColor), at(Prop::ThumbColor1));
    EXPECT_EQ(keys.back(), Prop::TrackClickColor2);
    for (const PropertyInfo& row : PropertyTable()) {
        // Compares addresses, so the lookup must return the table's own row and not a copy or
        // another row of the same name.
        EXPECT_EQ(FindProperty(row.name), &row);
        // A row marked as read must occur exactly once in the reading list, and an unmarked one
        // must not; a doubled key fails too.
        EXPECT_EQ(row.read, std::count(StoredKeysRead().begin(), StoredKeysRead().end(), row.id) == 1) << row.name;
    }
}

TEST_F(Properties, DefaultsOfANewControl) {
    host(false);
    m.InitProperties();
    for (const PropertyInfo& row : PropertyTable()) {
        // Rows without a default text have nothing to compare, and indexed ones need an item,
        // which a new list does not have.
        if (row.defaultText.empty() || row.type == PropType::Indexed) continue;
        const PropertyValue v = m.GetProperty(row.id);
        EXPECT_EQ(StoredText(row.type, v), row.defaultText) << row.name;
    }
    EXPECT_EQ(m.ListIndex(), -1);
    EXPECT_EQ(m.count(), 0);
    EXPECT_EQ(m.Theme(), 2);
    // The default font is the one the container offers, here "Sans" from the fixture's container.
    EXPECT_EQ(m.ListFont().family, "Sans");
}

TEST_F(Properties, AccessRulesByMode) {
    struct Case {
        bool runMode;
        Prop id;
        bool write; // else read
        int error;
    };
    const Case cases[] = {
        {true, Prop::MultiSelect, true, 382},  {true, Prop::Style, true, 382},
        {true, Prop::DblClickBehavior, true, 382}, {true, Prop::PictureMode, true, 382},
        {true, Prop::RedrawFlag, false, 393},  {true, Prop::PictureMode, false, 393},
        {false, Prop::ListIndex, true, 387},   {false, Prop::NewIndex, true, 387},
        {false, Prop::RedrawFlag, true, 387},  {true, Prop::ListCount, true, 383},
        {false, Prop::MultiSelect, true, 0},   {false, Prop::RedrawFlag, false, 0},
        {true, Prop::ListIndex, true, 0},      {true, Prop::BackColor1, true, 0},
    };
    // Hosting again for each case sets the mode and undoes what an allowed write in the case
    // before has changed.
    for (const Case& c : cases) {
        host(c.runMode);
        // The complete stored form is kept, so a refused access that still changed some other
        // property is caught as well.
        const auto before = m.WriteProperties({});
        const PropertyInfo& row = PropertyRow(c.id);
        const int e = errorOf([&] {
            // The value has to be of the row's own type and valid in itself, so that an error
            // comes from the access rule. The list is empty, which makes -1 the ListIndex to
            // write, as 0 would be refused for its range.
            const PropertyValue v = row.type == PropType::Boolean ? PropertyValue(false)
                                    : c.id == Prop::ListIndex ? PropertyValue(int32_t(-1))
                                                              : PropertyValue(int32_t(0));
            if (c.write) m.LetProperty(row.name, v);
            else (void)m.GetProperty(row.name);
        });
        EXPECT_EQ(e, c.error) << row.name << (c.write ? " write" : " read") << (c.runMode ? " run" : " design");
        if (c.error) {
            EXPECT_EQ(m.WriteProperties({}), before) << row.name;
        }
    }
}

TEST_F(Properties, WritesNotifyAndRepaintAsTheTableSays) {
    // Row by row: a write notifies the container unless the property is an item's, and asks
    // for a repaint exactly when the table lists a redraw, a rebuild or a scroll-bar drawing.
    m.setSorted(false);
    // Sixty items are more than 400 pixels can show with a 16-pixel font, so scrolling properties
    // have something to act on.
    fill(60);
    for (const PropertyInfo& row : PropertyTable()) {
        // The test runs in run mode, where writes to these rows raise errors.
        if (row.access & (access::ReadOnly | access::SetRunFails)) continue;
        if (row.type == PropType::Handle || row.id == Prop::AutoRedraw || row.id == Prop::ScaleMode) continue;
        const int index = row.type == PropType::Indexed ? 3 : -1;
        const PropertyValue current = row.type == PropType::Indexed || (row.access & access::GetRunFails)
                                          ? (row.type == PropType::Boolean ? PropertyValue(false) : PropertyValue(int32_t(0)))
                                          : m.GetProperty(row.id);
        PropertyValue next = row.type == PropType::Indexed ? (row.id == Prop::Selected ? PropertyValue(true) : PropertyValue(int32_t(1)))
                                                            : offDefault(row, current, {});
        // Adding 3 to the current index could depend on earlier rows; 5 is certain to be one of
        // the 60 items.
        if (row.id == Prop::ListIndex) next = int32_t(5);
        // Both are written as true, because switching either off would change how the rows that
        // follow behave.
        if (row.id == Prop::Enabled || row.id == Prop::RedrawFlag) next = true;
        if (row.type == PropType::Picture) continue; // pictures: see the picture test
        container.notified.clear();
        const int staleBefore = surface.stale;
        m.LetProperty(row.name, next, index);
        const bool notifies = !container.notified.empty();
        const bool repaints = surface.stale > staleBefore;
        // The flags cover most rows. The ids named after them ask for a repaint through their own
        // setters, whatever their flags say.
        const bool expectRepaint =
            (row.effects & (effect::Redraw | effect::ItemLayout | effect::ScrollBar | effect::Track)) ||
            row.id == Prop::ListIndex || row.id == Prop::Theme || row.id == Prop::Sorted ||
            row.id == Prop::Selected || row.id == Prop::ImageIndex;
        EXPECT_EQ(notifies, row.type != PropType::Indexed) << row.name;
        EXPECT_EQ(repaints, expectRepaint) << row.name;
        if (row.id == Prop::Enabled) m.setEnabled(true);
        if (row.id == Prop::RedrawFlag) m.setRedrawFlag(true);
        // The rows share one model, so the theme goes back to 2 before the next row is tried.
        if (row.id == Prop::Theme) m.setTheme(2);
    }
}

TEST_F(Properties, ColourWritesReachTheActiveCopyOfTheirState) {
    m.setBackColor1(0x112233);
    // The model draws from active copies. A write goes to the copy at once if it belongs to the
    // current state, and otherwise waits until that state is entered.
    EXPECT_EQ(m.active(Active::BackColor1), 0x112233u);
    m.setDisBackColor1(0x445566); // not the current state
    EXPECT_EQ(m.active(Active::BackColor1), 0x112233u);
    m.setEnabled(false);
    EXPECT_EQ(m.active(Active::BackColor1), 0x445566u);
    m.setDisSelColor1(0x010203);
    EXPECT_EQ(m.active(Active::SelColor1), 0x010203u);
    m.setSelColor1(0x0A0B0C);
    // The normal colour changes while the list is disabled, so the active copy must keep the
    // disabled one.
    EXPECT_EQ(m.active(Active::SelColor1), 0x010203u);
    m.setEnabled(true);
    message(msg::SetFocus);
    // With the focus, the border takes the focus colour. Losing it brings back the normal border
    // colour.
    m.setFocusBorderColor1(0x00FF00);
    EXPECT_EQ(m.active(Active::BorderColor1), 0x00FF00u);
    message(msg::KillFocus);
    EXPECT_EQ(m.active(Active::BorderColor1), m.BorderColor1());
    // The border colour at run time shows at once.
    m.setBorderColor1(0x0000FF);
    EXPECT_EQ(m.active(Active::BorderColor1), 0x0000FFu);
    // Stored colours keep red in the low byte while the image has it in the high one, so 0x0000FF
    // turns into a pixel of 0xFF0000. The mask drops the alpha byte.
    EXPECT_EQ(m.borderImageH().pixels[0] & 0xFFFFFF, 0xFF0000u);
}

TEST_F(Properties, ThemesSetSchemesWithoutTheirRules) {
    host(false);
    // Style and MultiSelect are set in design mode because writing them at run time raises an
    // error.
    m.setStyle(1);
    m.setMultiSelect(2);
    container.userMode = true;
    m.setSorted(true);
    for (const char* t : {"c", "a", "b"}) m.AddItem(t);
    m.setSelected(1, true);
    m.setSelected(2, true);
    const auto flags = selectedItems();
    m.setTheme(3);
    EXPECT_FALSE(m.Sorted());
    // The theme resets MultiSelect and Style at run time, when a direct write is refused. The two
    // flagged rows stay flagged even though the list is now single-select.
    EXPECT_EQ(m.MultiSelect(), 0);
    EXPECT_EQ(m.Style(), 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(selectedItems(), flags);
    EXPECT_EQ(m.BackColor1(), 0xC00000u);

    m.setTheme(2);
    EXPECT_EQ(m.SelColor1(), 0x404040u);
    EXPECT_EQ(m.BorderWidth(), 16);
    EXPECT_FALSE(m.Picture());

    // For 0 and 9 the stored form may differ in the Theme entry alone, yet a repaint is still
    // requested.
    for (int t : {0, 9}) {
        const auto before = m.WriteProperties({});
        const int stale = surface.stale;
        m.setTheme(t);
        EXPECT_EQ(m.Theme(), t);
        auto after = m.WriteProperties({});
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i].first != "Theme") {
                EXPECT_EQ(after[i], before[i]);
            }
        EXPECT_GT(surface.stale, stale);
    }
    // A disabled control keeps its disabled colours through a theme.
    m.setEnabled(false);
    m.setTheme(5);
    // Compared with the disabled setting as it is now, since the theme may have changed that
    // setting too.
    EXPECT_EQ(m.active(Active::BackColor1), m.DisBackColor1());
    EXPECT_EQ(m.active(Active::TextColor), m.DisTextColor());
}

TEST_F(Properties, SortedSortsWhenWrittenTrueUnlessLoadedSorted) {
    // Loaded with Sorted False: each write of True sorts.
    m.setSortAsNumeric(false);
    m.setSorted(false);
    for (const char* t : {"c", "a"}) m.AddItem(t);
    m.setSorted(true);
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "c"}));
    // The explicit index puts "b" ahead of "a". Writing True again sorts although Sorted is
    // already true, so the setter must not return early on an equal value.
    m.AddItem("b", 0);
    m.setSorted(true);
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c"}));

    // Loaded with Sorted True: no sort until False has been written.
    m.ReadProperties([](std::string_view k) -> std::optional<std::string> {
        if (k == "Sorted") return "True";
        return std::nullopt;
    }, {});
    // The three items survive loading, so "z" joins "a", "b" and "c" and stands at row 3 once a
    // sort takes place.
    m.AddItem("z", 0);
    m.setSorted(true);
    EXPECT_EQ(m.List(0), "z");
    // Writing False lifts the rule set by loading, and the next True sorts.
    m.setSorted(false);
    m.setSorted(true);
    EXPECT_EQ(m.List(3), "z");
}

TEST_F(Properties, PictureWritesAndLoading) {
    zam::testing::TempDir dir;
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(img.save(QString::fromStdString((dir / "back.png").string())));
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // LoadPicture opens the file.
        std::ofstream((dir / "bad.png").string()) << "not a picture";
    }
    const PictureRef pic = LoadPicture((dir / "back.png").string());
    ASSERT_TRUE(HasPicture(pic));
    // An empty path means no picture and is not an error, unlike a missing file (53) or one that
    // is no image (481).
    EXPECT_EQ(LoadPicture(""), nullptr);
    EXPECT_EQ(errorOf([&] { LoadPicture((dir / "missing.png").string()); }), 53);
    EXPECT_EQ(errorOf([&] { LoadPicture((dir / "bad.png").string()); }), 481);
    // The path is stored relative to the given directory, so a form and its pictures can be moved
    // together.
    EXPECT_EQ(StoredPicturePath(pic, dir.path().string()), "back.png");

    m.setDisPicture(pic);
    // The list is enabled, so the picture for the disabled state is kept but not yet active.
    EXPECT_FALSE(m.activePicture());
    m.setPicture(pic);
    EXPECT_EQ(m.activePicture(), pic);
    m.setEnabled(false);
    EXPECT_EQ(m.activePicture(), pic); // DisPicture
    m.setPicture(nullptr);
    EXPECT_EQ(m.activePicture(), nullptr); // Picture reaches the active picture in either state

    m.AddImage((dir / "back.png").string());
    EXPECT_EQ(errorOf([&] { m.AddImage((dir / "missing.png").string()); }), 53);
    // The failed call must not leave an empty entry behind: one picture was added and one is
    // counted.
    EXPECT_EQ(m.ItemPictureCount(), 1);
}

TEST_F(Properties, StoredFormRoundTripThroughAReopenedFile) {
    zam::testing::TempDir dir;
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString((dir / "p.png").string())));
    const std::string file = (dir / "form.ini").string();
    const PropertyBag bag(file, "lstLevels", dir.path().string());

    // Every stored property set off its default: in design mode those that may be set there,
    // then at run time the rest, with items to give the read-only counters values.
    host(false);
    for (Prop id : StoredKeysRead()) {
        const PropertyInfo& row = PropertyRow(id);
        // Enabled is left out here because a disabled list would ignore the items added further
        // down.
        if ((row.access & (access::ReadOnly | access::SetDesignFails)) || id == Prop::Enabled) continue;
        m.LetProperty(id, id == Prop::Theme ? PropertyValue(int32_t(11))
                                            : offDefault(row, m.GetProperty(id), (dir / "p.png").string()));
    }
    // Switched directly, as calling host again would load the defaults over the values just set.
    container.userMode = true;
    fill(60);
    m.setSelected(3, true);
    m.setSelected(4, true);
    m.DisplayFrom(10);
    // Set after fill, which changes NewIndex with each item it adds.
    m.setNewIndex(7);
    m.setRedrawFlag(false);
    // Disabling comes last, after the items and selections are in place.
    m.setEnabled(false);
    ASSERT_EQ(m.SelCount(), 2);
    ASSERT_EQ(m.TopIndex(), 10);
    ASSERT_TRUE(bag.WriteProperties(m));

    std::map<std::string, std::string> written;
    const auto entries = zam::profile::readSection(file, "lstLevels");
    EXPECT_EQ(entries.size(), 77u);
    for (auto& [k, v] : entries) written[k] = v;
    EXPECT_EQ(written["Picture"], "p.png");
    EXPECT_EQ(written["ListFont"], "Serif|12|True|False|True|False");
    EXPECT_EQ(written["BackAngle"], "22.5");
    EXPECT_EQ(written["Enabled"], "False");
    // Row 4 was the last one selected. The reopened model is expected to give 0 all the same, as
    // loading does not use this entry.
    EXPECT_EQ(written["ListIndex"], "4");
    EXPECT_EQ(written["MultiSelect"], "3");
    char colour[16];
    // Colours are stored as &H and upper-case hexadecimal digits without padding.
    std::snprintf(colour, sizeof colour, "&H%X", 0x123456 + int(Prop::BackColor1));
    EXPECT_EQ(written["BackColor1"], colour);

    MorphListModel reopened;
    FakeContainer c2;
    reopened.setContainer(&c2);
    zam::profile::forget(file);
    bag.ReadProperties(reopened);
    auto before = m.WriteProperties(dir.path().string()), after = reopened.WriteProperties(dir.path().string());
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i].first != "ListIndex") {
            EXPECT_EQ(after[i], before[i]);
        }
    // Loading rules: ListIndex by MultiSelect, not as stored; the stored counters as they were.
    EXPECT_EQ(reopened.ListIndex(), 0);
    EXPECT_EQ(reopened.SelCount(), 2);
    EXPECT_EQ(reopened.TopIndex(), 10);
    EXPECT_EQ(reopened.NewIndex(), 7);
    EXPECT_EQ(reopened.Theme(), 11);
}

TEST_F(Properties, UnreadableValuesTakeTheirDefaultAndReadingGoesOn) {
    zam::testing::TempDir dir;
    const std::string file = (dir / "form.ini").string();
    {
        // The inner block closes the stream, so the text is written out before the bag reads the
        // file.
        std::ofstream out(file);
        out << "[lst]\nBackColor1=blue\nBackColor2=&HFF\nBorderWidth=many\nSelColor1=255\nMultiSelect=2\n"
               "Picture=missing.bmp\nEnabled=False\nListFont=Mono|10|False|True|False|False\nListIndex=4\n";
    }
    // Bad entries stand between good ones, so the values checked below also show that reading
    // continues after "blue", "many" and the missing picture.
    PropertyBag(file, "lst", dir.path().string()).ReadProperties(m);
    EXPECT_EQ(m.BackColor1(), 0x606060u);
    // Colours are accepted in both notations, &HFF here and the decimal 255 for SelColor1.
    EXPECT_EQ(m.BackColor2(), 0xFFu);
    EXPECT_EQ(m.BorderWidth(), 1);
    EXPECT_EQ(m.SelColor1(), 255u);
    EXPECT_EQ(m.MultiSelect(), 2);
    EXPECT_EQ(m.ListIndex(), 0); // MultiSelect 2 loads ListIndex 0, whatever was stored
    EXPECT_FALSE(m.Picture());
    EXPECT_FALSE(m.Enabled());
    // Enabled=False has to take effect during loading, so the active colours already come from the
    // disabled set.
    EXPECT_EQ(m.active(Active::BackColor1), m.DisBackColor1());
    EXPECT_EQ(m.ListFont(), (FontInfo{"Mono", 10, false, true, false, false}));

    // An empty section: all defaults.
    MorphListModel fresh;
    // The file has no section of this name. Loading still succeeds, even without a container, and
    // the list index is -1 because MultiSelect takes its default of 0.
    PropertyBag(file, "none", {}).ReadProperties(fresh);
    EXPECT_EQ(fresh.WriteProperties({}).size(), 77u);
    EXPECT_EQ(fresh.Theme(), 2);
    EXPECT_EQ(fresh.ListIndex(), -1);
}

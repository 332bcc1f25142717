/*
 * Checks what export and import promise to callers: status numbers for bad arguments, the shape of
 * the document, an unchanged round trip, and the encoding and permissions of files. Trees are
 * exported to a document, a path or an open file number, then read back with pugixml or compared
 * as text. Comparisons between files leave out the XML comment, since it describes the creation of
 * that one document. The failure tests first write a good file, then spoil the tree and export
 * again to the same path. Locale changes affect the whole process and are undone by a guard
 * object.
 */
#include "support.h"
#include "tree.h"

#include "testing/temp_dir.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace ledgerly::test {
namespace {

namespace fs = std::filesystem;

// The pattern runs up to the closing mark and allows no > inside the comment.
std::string withoutComment(const std::string& text) { return std::regex_replace(text, std::regex("<!--[^>]*-->"), ""); }

// Uses EXPECT because the fatal ASSERT macros can only be used in functions that return void.
std::shared_ptr<CStatus> importFile(CNode& node, const fs::path& path) {
    pugi::xml_document document;
    const auto parsed = document.load_file(path.c_str());
    EXPECT_TRUE(parsed) << parsed.description();
    return node.ImportXMLNode(document.document_element());
}

// Counts direct entries only, hidden ones included, so a temporary file left beside the target
// would show up.
size_t entriesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ExportArgumentsTest, MissingOrBadArgumentsAnswerTheirStatus) {
    CClient client;
    auto s = client.ExportXMLPath("");
    EXPECT_EQ(s->Number(), 2002);
    EXPECT_EQ(s->Source(), "1");
    EXPECT_EQ(s->Description(), "Supplied path invalid or missing.");
    // 0, 512 and -1 lie outside the accepted range of 1 to 511. The number 511 passes that check
    // but is not open, so it gives 52 instead of 2003.
    for (int16_t bad : {0, 512, -1}) {
        s = client.ExportXMLFileHandle(bad);
        EXPECT_EQ(s->Number(), 2003) << bad;
        EXPECT_EQ(s->Source(), "1");
    }
    EXPECT_EQ(client.ExportXMLFileHandle(511)->Number(), 52);
    pugi::xml_document document;
    // Document and parent are both missing here, and 2005 shows that the document is checked
    // first.
    s = client.ExportXMLNode(nullptr, pugi::xml_node());
    EXPECT_EQ(s->Number(), 2005);
    EXPECT_EQ(s->Source(), "Supplied Document Parameter");
    s = client.ExportXMLNode(&document, pugi::xml_node());
    EXPECT_EQ(s->Number(), 2006);
    EXPECT_EQ(s->Source(), "Supplied Parent Node Parameter");
    EXPECT_EQ(s->Description(), "Object parameter 2 is not initialized.");
    s = client.ImportXMLNode(pugi::xml_node());
    EXPECT_EQ(s->Number(), 2005);
    EXPECT_EQ(s->Source(), "Supplied This Node Parameter");
    EXPECT_NE(client.ImportXMLNode(document)->Number(), 0) << "the document node is no element";
    pugi::xml_node thisNode;
    // Unlike the calls above, this one returns no status, so a missing document is reported by an
    // exception.
    EXPECT_THROW(client.CreateXMLElement(nullptr, thisNode), AutomationError);
}

TEST(ExportDocumentTest, NewDocumentHoldsDeclarationCommentAndElement) {
    CCurve curve;
    std::shared_ptr<pugi::xml_document> document;
    // The pointer starts out null, and the export fills it with a new document.
    ASSERT_EQ(curve.ExportXMLDocument(document)->Number(), 0);
    ASSERT_TRUE(document);
    const pugi::xml_node declaration = document->first_child();
    EXPECT_EQ(declaration.type(), pugi::node_declaration);
    EXPECT_STREQ(declaration.attribute("version").value(), "1.0");
    const pugi::xml_node comment = declaration.next_sibling();
    EXPECT_EQ(comment.type(), pugi::node_comment);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the comment varies.
    EXPECT_EQ(std::string(comment.value()).rfind("document created 20", 0), 0u) << comment.value();
    EXPECT_STREQ(comment.next_sibling().name(), "Curve");
    EXPECT_FALSE(comment.next_sibling().next_sibling());

    // A document that has its root element refuses a second one, and nothing is added.
    CCurveDatum point;
    // The pointer is now set, so the export works on the existing document, which may have only
    // one root element.
    const auto status = point.ExportXMLDocument(document);
    EXPECT_NE(status->Number(), 0);
    EXPECT_FALSE(document->child("CurveDatum"));
}

TEST(CreateElementTest, HandsBackTheElementForTheCallerToPlace) {
    CDistortionDatum distortion;
    distortion.Frequency(500);
    pugi::xml_document document;
    pugi::xml_node parent = document.append_child("Points");
    pugi::xml_node element;
    distortion.CreateXMLElement(&document, element);
    ASSERT_STREQ(element.name(), "DistortionDatum");
    // pugixml moves nodes only within one document, so the element must have been created in the
    // same document as its new parent.
    parent.append_move(element);
    EXPECT_STREQ(parent.child("DistortionDatum").child_value("Frequency"), "500");
}

class EveryClassFileTest : public ::testing::TestWithParam<const char*> {};

// The speech-map point included: every class builds its document and writes its file.
TEST_P(EveryClassFileTest, ExportsItsDocumentToAPathAndToAFileNumber) {
    const auto node = create(GetParam());
    node->ID(6);
    zam::testing::TempDir dir;
    ASSERT_EQ(node->ExportXMLPath(dir / "a.xml")->Number(), 0);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file((dir / "a.xml").c_str()));
    EXPECT_EQ(document.document_element().name(), node->NodeName());
    EXPECT_STREQ(document.document_element().attribute("id").value(), "6");

    // For a file number the caller opens the file before the export and closes it afterwards; the
    // export by path does both itself.
    const int16_t number = FreeFile();
    OpenFileForBinary(number, dir / "b.xml");
    ASSERT_EQ(node->ExportXMLFileHandle(number)->Number(), 0);
    CloseFile(number);
    EXPECT_EQ(withoutComment(readFile(dir / "b.xml")), withoutComment(readFile(dir / "a.xml")));
}

INSTANTIATE_TEST_SUITE_P(Classes, EveryClassFileTest,
                         ::testing::Values("CClients", "CClient", "CClientAid", "CTestDefinition", "CExamination",
                                           "CCurve", "CCurveDatum", "CDistortionDatum", "CSpeechMapDatum"));

// Compares the exports of the original and the copy instead of single fields, so a value lost on
// import shows up as a difference in the text.
TEST(RoundTripTest, FullTreeExportsImportsAndExportsAgainUnchanged) {
    const auto original = sampleTree();
    std::shared_ptr<pugi::xml_document> first;
    ASSERT_EQ(original->ExportXMLDocument(first)->Number(), 0);

    CClients copy;
    const auto status = copy.ImportXMLNode(first->document_element());
    ASSERT_EQ(status->Number(), 0) << status->Description();
    std::shared_ptr<pugi::xml_document> second;
    ASSERT_EQ(copy.ExportXMLDocument(second)->Number(), 0);

    std::ostringstream a, b;
    // Printing only the root element leaves out the declaration and the comment; raw format adds
    // no indentation of its own.
    first->document_element().print(a, "", pugi::format_raw);
    second->document_element().print(b, "", pugi::format_raw);
    EXPECT_EQ(a.str(), b.str());
    EXPECT_NE(a.str().find("<Curve id=\"5\">"), std::string::npos);
    EXPECT_NE(a.str().find("<DistortionDatum id=\"0\">"), std::string::npos);

    // Through files, too: the file has no layout text, and reads back the same.
    zam::testing::TempDir dir;
    ASSERT_EQ(original->ExportXMLPath(dir / "one.xml")->Number(), 0);
    CClients fromFile;
    ASSERT_EQ(importFile(fromFile, dir / "one.xml")->Number(), 0);
    ASSERT_EQ(fromFile.ExportXMLPath(dir / "two.xml")->Number(), 0);
    EXPECT_EQ(withoutComment(readFile(dir / "one.xml")), withoutComment(readFile(dir / "two.xml")));
    // The file holds the document's element as a parser that drops layout text reads it.
    pugi::xml_document reread;
    // With default options pugixml drops text that is only white space, which turns the document's
    // layout into the form the file has.
    ASSERT_TRUE(reread.load_string(a.str().c_str()));
    std::ostringstream expected;
    reread.document_element().print(expected, "", pugi::format_raw);
    const std::string file = readFile(dir / "one.xml");
    // The 3 skips the --> itself. The comparison runs to the end of the file, so nothing may
    // follow the root element.
    EXPECT_EQ(file.substr(file.find("-->") + 3), expected.str());
    EXPECT_EQ(fromFile.Clients()->Item(1)->FirstName(), "Zoë");
    EXPECT_EQ(fromFile.Clients()->Item(2)->LastName(), "O'Brien <&> \"Smith\"");
}

TEST(FileFormatTest, IsUtf8UnderADeclarationSayingSoAndPassesXmllint) {
    zam::testing::TempDir dir;
    ASSERT_EQ(sampleTree()->ExportXMLPath(dir / "clients.xml")->Number(), 0);
    const std::string text = readFile(dir / "clients.xml");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text.substr(0, 80);
    // The bytes C3 AB are ë in UTF-8.
    EXPECT_NE(text.find("<FirstName>Zo\xC3\xAB</FirstName>"), std::string::npos);
    EXPECT_EQ(text.find("\r\n"), std::string::npos) << "layout text stays out of files";
    // Line ends inside a text come back as they were.
    CClient client;
    // XML parsers turn a plain carriage return, alone or before a line feed, into a line feed.
    // This text therefore survives only if the file holds its carriage returns as character
    // references.
    client.Comment("one\r\ntwo\rthree");
    ASSERT_EQ(client.ExportXMLPath(dir / "client.xml")->Number(), 0);
    CClient read;
    ASSERT_EQ(importFile(read, dir / "client.xml")->Number(), 0);
    EXPECT_EQ(read.Comment(), "one\r\ntwo\rthree");

    // The skip comes last so that the checks above run even where the tool is missing.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    const std::string check = "xmllint --noout '" + (dir / "clients.xml").string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST(FileSafetyTest, FileIsReadableByItsOwnerOnlyAndReplacesAnOpenerFile) {
    zam::testing::TempDir dir;
    const fs::path target = dir / "client.xml";
    writeFile(target, "old");
    ::chmod(target.c_str(), 0644);
    // With a mask of 0 the system takes no permission bits away, so 0600 must come from the export
    // itself and not from the environment. The old mask is restored before the first ASSERT, which
    // could leave the test early.
    const mode_t before = ::umask(0);
    CClient client;
    const auto status = client.ExportXMLPath(target);
    ::umask(before);
    ASSERT_EQ(status->Number(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask 0777 drops the file type bits and keeps only the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

// Writing through the link would overwrite the victim. The export must instead put a regular file
// in the link's place.
TEST(FileSafetyTest, LinkAtTheTargetIsReplacedNotWrittenThrough) {
    zam::testing::TempDir dir;
    const fs::path victim = dir / "victim.txt", target = dir / "client.xml";
    writeFile(victim, "keep me");
    fs::create_symlink(victim, target);
    CClient client;
    ASSERT_EQ(client.ExportXMLPath(target)->Number(), 0);
    EXPECT_EQ(readFile(victim), "keep me");
    // is_symlink looks at the entry itself and does not follow it.
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_NE(readFile(target).find("<ClientOrPatient"), std::string::npos);

    // A caller's own file number refuses a link as well.
    fs::create_symlink(victim, dir / "other.xml");
    // Here the refusal comes from opening the file, before any export, and as an exception instead
    // of a status.
    EXPECT_THROW(OpenFileForBinary(FreeFile(), dir / "other.xml"), AutomationError);
}

// Exports that fail at different steps; each must leave the earlier file as it was.
struct FailingExport {
    const char* name;
    // Changes a valid tree so that its next export fails.
    void (*spoil)(CClients& clients);
    int32_t number; // 0: any non-zero number
};

void PrintTo(const FailingExport& c, std::ostream* os) { *os << c.name; }

class FailedExportTest : public ::testing::TestWithParam<FailingExport> {};

// The first export must succeed, since its bytes are what the failed second export is compared
// with.
TEST_P(FailedExportTest, KeepsThePreviousFileByteForByte) {
    zam::testing::TempDir dir;
    const fs::path target = dir / "clients.xml";
    const auto clients = sampleTree();
    ASSERT_EQ(clients->ExportXMLPath(target)->Number(), 0);
    const std::string previous = readFile(target);

    GetParam().spoil(*clients);
    const auto status = clients->ExportXMLPath(target);
    if (GetParam().number) EXPECT_EQ(status->Number(), GetParam().number);
    else EXPECT_NE(status->Number(), 0);
    EXPECT_EQ(readFile(target), previous);
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "no temporary file is left behind";
}

// The reference points into the tree and is valid only while the tree keeps that curve.
CCurve& firstCurve(CClients& clients) {
    return *clients.Clients()->Item(1)->Aids()->Item(1)->TestDefinitions()->Item(1)->Examinations()->Item(1)->Curves()->Item(1);
}

// NaN and a date value of 1e9 cannot be converted to text and give 6. The character 0x07 is not
// allowed in XML 1.0, and the byte EB without continuation bytes is not valid UTF-8. Each name
// becomes part of a test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedExportTest,
    ::testing::Values(
        FailingExport{"NumberWithoutText", [](CClients& c) { firstCurve(c).KvSourceAmp(std::nan("")); }, 6},
        FailingExport{"DateOutOfRange", [](CClients& c) { c.Clients()->Item(2)->BirthDate(Date{1e9}); }, 6},
        FailingExport{"ControlCharacter", [](CClients& c) { c.Clients()->Item(1)->Comment("bell\x07"); }, 0},
        FailingExport{"MalformedUtf8", [](CClients& c) { c.Clients()->Item(1)->FirstName("Zo\xEB"); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The export does not create the missing folder: the temporary directory stays empty.
TEST(FailedExportTest, MissingFolderReportsPathNotFound) {
    zam::testing::TempDir dir;
    CClient client;
    EXPECT_EQ(client.ExportXMLPath(dir / "missing" / "c.xml")->Number(), 76);
    EXPECT_EQ(entriesIn(dir.path()), 0u);
}

// A locale whose decimal separator is a comma, made on the spot when the system lacks one.
class CommaLocale {
public:
    CommaLocale() {
        // setlocale returns null and changes nothing when a locale is not installed, so the first
        // name that works ends the search.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_ALL, name)) return;
        // Builds the locale inside the temporary directory; LOCPATH then tells the C library to
        // look there.
        const std::string make = "localedef -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        // A failed build leaves the locale as it was, and active() then returns false so that the
        // test can skip.
        if (std::system(make.c_str()) != 0) return;
        ::setenv("LOCPATH", dir_.path().c_str(), 1);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    // The locale belongs to the whole process, so later tests would inherit the comma. The
    // directory is a member and is removed only after this body has run.
    ~CommaLocale() {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
    // Asks the locale in force instead of remembering which step succeeded.
    bool active() const { return std::localeconv()->decimal_point[0] == ','; }

private:
    zam::testing::TempDir dir_;
};

TEST(LocaleTest, NumbersUseAPointWhateverTheLocale) {
    // Must live until the end of the test, because its destructor switches the locale back.
    CommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma";
    CCurve curve;
    curve.KvSourceAmp(2.5);
    EXPECT_NE(elementXml(curve).find("<KvSrcAmp>2.5</KvSrcAmp>"), std::string::npos);
    CCurve read;
    ASSERT_EQ(importXml(read, "<Curve><KvSrcAmp>1.25</KvSrcAmp><KvTime0>2.5</KvTime0></Curve>")->Number(), 0);
    // A conversion that follows the locale would stop at the point and read 1 instead of 1.25.
    EXPECT_EQ(read.KvSourceAmp(), 1.25);
    // KvTime0 holds a whole number, so 2.5 is read as 2.
    EXPECT_EQ(read.KvTime0(), 2);
    // Setting a property by name from text is another way in for number text and must not follow
    // the locale either.
    read.PropertyByName("KvSrcAmp", std::string("0.75"));
    EXPECT_EQ(read.KvSourceAmp(), 0.75);
}

} // namespace
} // namespace ledgerly::test

/*
 * Checks the picture paths in symbolPictures against the picture files and the symbol standard.
 * The fixture links the pictures folder into the temporary program folder and lets ProjectLOAD
 * fill the paths; useStandard then stores a standard in the global settings and has
 * changeAudiometricSymbols swap the entries that depend on it. The tests load the listed files
 * through Qt, compare chosen entries under both standards, try the path lookup and check the
 * frequency tables.
 */
#include "host/pictures.h"
#include "host/settings.h"
#include "host_fixture.h"

#include <QImageReader>

namespace fs = std::filesystem;
namespace host = zam::host;

namespace {

// The module's folder holds the generated pictures under a differently cased folder name.
class Pictures : public HostFolder {
protected:
    Pictures() {
        // The link must exist before ProjectLOAD: a path that is not found keeps the case it was
        // asked in, so the entries would not match pic().
        fs::create_directory_symlink(ZAM_PICTURES_DIR, dir / "Pictures");
        host::ProjectLOAD();
    }
    void useStandard(int32_t standard) {
        host::audiometerSettings.symbolStandard = standard;
        host::changeAudiometricSymbols(host::audiometerSettings);
    }
    std::string pic(const std::string& name) const { return (dir / "Pictures" / name).string(); }
};

// Lists the fields by hand, so a picture added to SymbolPictures is checked only once it is added
// here too.
std::vector<std::string> entries(const host::SymbolPictures& p) {
    std::vector<std::string> out{p.acRight, p.acLeft, p.acMaskedRight, p.acMaskedLeft, p.bcRight, p.bcLeft, p.bcMaskedRight, p.bcMaskedLeft,
            p.uclRight, p.uclLeft, p.acNoResponseRight, p.bcNoResponseRight, p.acNoResponseLeft, p.bcNoResponseLeft,
            p.acMaskedNoResponseRight, p.bcMaskedNoResponseRight, p.acMaskedNoResponseLeft, p.bcMaskedNoResponseLeft,
            p.uclNoResponseLeft, p.uclNoResponseRight, p.genericNoResponseRight, p.genericNoResponseLeft, p.noResponse,
            p.speakerNoResponseRight, p.speakerNoResponseLeft, p.aidedNoResponseRight, p.aidedNoResponseLeft,
            p.speechogramRight, p.speechogramLeft, p.speechogramUnaided, p.speechogramBinaural, p.aidedRight, p.aidedLeft,
            p.speakerRight, p.speakerLeft, p.otherRight, p.otherLeft, p.targetLeft, p.targetRight, p.crossCursor,
            p.greenLight, p.greenLightGray, p.stimulusRedIn, p.stimulusRed, p.stimulusBlueIn, p.stimulusBlue,
            p.reverseRedIn, p.reverseRed, p.reverseBlueIn, p.reverseBlue};
    for (const auto& [index, path] : p.toolbarImages) out.push_back(path);
    return out;
}

TEST_F(Pictures, EveryEntryOfBothSetsIsAReadablePicture) {
    // Standard 1 comes second, so its files are read after a switch away from 2 rather than from
    // the first load.
    for (const int32_t standard : {2, 1}) {
        useStandard(standard);
        for (const auto& path : entries(host::symbolPictures)) {
            if (path.empty()) continue; // the masked entries before the standard is known
            QImageReader reader(QString::fromStdString(path));
            // A cursor file shares the ICO layout, so Qt's ICO reader is named here instead of
            // relying on the suffix.
            if (path.ends_with(".cur")) reader.setFormat("ico");
            const QImage img = reader.read();
            EXPECT_FALSE(img.isNull()) << path << ": " << reader.errorString().toStdString();
        }
    }
    QImageReader cursor(QString::fromStdString(host::symbolPictures.crossCursor), "ico");
    EXPECT_EQ(cursor.read().size(), QSize(32, 32));
}

TEST_F(Pictures, StandardDecidesTheSymbolFiles) {
    const auto& p = host::symbolPictures;
    EXPECT_EQ(p.uclRight, pic("U.gif")); // before the standard is known
    useStandard(1);
    EXPECT_EQ(p.acRight, pic("OSymbol.bmp"));
    EXPECT_EQ(p.uclRight, pic("UpperLimitSym.GIF"));
    EXPECT_EQ(p.noResponse, pic("NOResp.bmp"));
    EXPECT_EQ(p.acMaskedRight, pic("ucgen.bmp"));
    EXPECT_EQ(p.acMaskedLeft, pic("kare.bmp"));
    EXPECT_EQ(p.bcMaskedRight, pic("AyirR.bmp"));
    EXPECT_EQ(p.bcMaskedLeft, pic("AyirL.bmp"));
    // Standard 2 has no separate masked symbols in these entries: masked and unmasked right air
    // conduction both use British_AC_R.bmp.
    useStandard(2);
    EXPECT_EQ(p.acRight, pic("British_AC_R.bmp"));
    EXPECT_EQ(p.acMaskedRight, pic("British_AC_R.bmp"));
    EXPECT_EQ(p.bcMaskedLeft, pic("British_BC_L.bmp"));
    EXPECT_EQ(p.uclLeft, pic("British_UL_L.bmp"));
    // Going back must also undo the shared masked entries; acMaskedRight has to change from
    // British_AC_R.bmp to ucgen.bmp again.
    useStandard(1);
    EXPECT_EQ(p.acRight, pic("OSymbol.bmp"));
    EXPECT_EQ(p.acMaskedRight, pic("ucgen.bmp"));
    EXPECT_EQ(p.speechogramBinaural, pic("SpeechogramBINsym.bmp"));
}

TEST_F(Pictures, LookupsIgnoreCaseAndBackslashes) {
    // The start-up asks for "pictures/NoResp.bmp"; the folder is "Pictures" and the file "NOResp.bmp".
    EXPECT_EQ(host::findPathIgnoringCase(host::programFolder() + "PICTURES\\noresp.BMP"), pic("NOResp.bmp"));
    // Without a match the path comes back as asked, with only the backslash turned: the folder
    // stays "pictures" although "Pictures" exists.
    EXPECT_EQ(host::findPathIgnoringCase(host::programFolder() + "pictures\\none.bmp"),
              host::programFolder() + "pictures/none.bmp");
}

TEST(FrequencyTables, HoldTheAudiogramAndRecdFrequencies) {
    host::SetGlobalVariables();
    EXPECT_EQ(host::audiometricFrequencies[0], 125);
    EXPECT_EQ(host::audiometricFrequencies[10], 8000);
    EXPECT_EQ(host::audiometricFrequencies[11], 12000);
    EXPECT_EQ(host::audiometricFrequencies[12], 16000);
    EXPECT_EQ(host::recdFrequencies, (std::array<int16_t, 10>{250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000}));
}

} // namespace

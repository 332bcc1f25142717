/*
 * Builds a fixed sample tree from the top down to the single curve points, the same on each call.
 * Every object is filled before it is added to its parent. Both clients hold two aids, and each
 * aid leads through one test and one examination to one curve with three points and a distortion
 * value, which makes 12 curve points in all.
 */
#pragma once
#include "ledgerly/ledgerly.h"

#include <memory>
#include <string>

namespace ledgerly::test {

// A client list holding every class that a client list can hold, with values of every type
// (text beyond ASCII and markup characters included).
inline std::shared_ptr<CClients> sampleTree() {
    auto clients = std::make_shared<CClients>();
    clients->ID(1);
    for (int c = 1; c <= 2; ++c) {
        auto client = std::make_shared<CClient>();
        client->ID(c);
        client->FirstName(c == 1 ? "Zoë" : "Jürgen");
        client->LastName("O'Brien <&> \"Smith\"");
        client->SocialSecurity("078-05-1120");
        client->BirthDate(Date{29000.0 + c});
        // False for the first client and true for the second, so both words occur.
        client->Deleted(c == 2);
        client->Comment("two\nlines");
        // Empty text, which is exported differently from a null value.
        client->Number("");
        for (int a = 1; a <= 2; ++a) {
            auto aid = std::make_shared<CClientAid>();
            aid->ID(a);
            aid->AidEar(a == 1 ? "Right" : "Left");
            aid->AidColor(255);
            aid->AidFMIsActivated(true);
            // A quarter of a day, so this date carries the time 06:00, while the birth and test
            // dates are whole days.
            aid->AidWarrantyDate(Date{45366.25});
            auto test = std::make_shared<CTestDefinition>();
            // Gives 10 and 20. Ids repeat under different parents, as the second client's aids are
            // numbered 1 and 2 again.
            test->ID(10 * a);
            test->Percode(-7);
            test->TestDate(Date{45000.0});
            auto exam = std::make_shared<CExamination>();
            exam->ID(3);
            exam->NumberOfCurves(1);
            exam->Ear(1);
            exam->CreateTime("10:15");
            auto curve = std::make_shared<CCurve>();
            curve->ID(5);
            curve->CurveExp("exp");
            curve->KvSourceAmp(-0.125);
            curve->CurveType("Air");
            for (int p = 0; p < 3; ++p) {
                auto point = std::make_shared<CCurveDatum>();
                point->ID(p);
                // Doubles from point to point: 250, 500, 1000.
                point->Frequency(250 << p);
                // One third and two thirds have no finite decimal form, so their text is rounded.
                point->InputVal(p / 3.0);
                point->OutputVal(1e20 * (p + 1));
                curve->AddCurveDatum(point);
            }
            auto distortion = std::make_shared<CDistortionDatum>();
            distortion->ID(0); // may share an id with a curve datum
            distortion->Distortion(0.03);
            curve->AddDistortionDatum(distortion);
            exam->AddCurve(curve);
            test->AddExamination(exam);
            aid->AddTestDefinition(test);
            client->AddAid(aid);
        }
        clients->AddClient(client);
    }
    return clients;
}

} // namespace ledgerly::test

/*
 * Checks the application environment: its version rules, the folders it derives from a development
 * root, and the process-wide holder that hands out the current environment. The first tests work
 * on environments of their own and leave the holder alone. The holder tests change HOME and the
 * current environment, which belong to the whole process, so they run in a child and cannot
 * disturb later tests.
 */
#include "appenv/AppEnv.h"

#include "appenv/TPcAppEnv.h"
#include "appenv_test_support.h"
#include "diagnostics/log_startup.h"

namespace fs = zorvant::filesystem;
using appenv_test::freshFolder;
using NAppEnv::TPcAppEnv;

namespace {

// Carries a standard path over to the library's path type as UTF-8, so that expected and actual
// folders can be compared.
fs::path zpath(const std::filesystem::path &p) { return fs::u8path(p.string()); }

// An environment whose version label can be chosen, for the kind rules.
class TLabelledEnv : public TPcAppEnv {
public:
    // Replaces the label the base class would give, so the rules can be tried with labels a real
    // run would not have, such as "junk".
    TString GetVersionLabel() override { return mLabel; }
    TString mLabel;
};

} // namespace

TEST(TBaseAppEnv, MajorVersionRulesByKind) {
    TPtr<TLabelledEnv> environment(new TLabelledEnv);
    environment->SetApplicationInfo(TApplicationInfo("Oxil", "12.0"));
    struct TCase {
        std::int32_t mKind;
        const char16_t *mLabel;
        bool mDifferent;
        bool mVersionText;
    };
    // The application is 12.0 throughout. Kind 2 with label "12.1" counts as the same major
    // version, and kind 3 with "11.3.13" as a different one, as does a label that is no version.
    // Kinds 0, 1 and 4 show the kind deciding as well: kind 1 differs although its label starts
    // with 12, and kind 4 does not differ with an empty label. A version text is expected for
    // kinds 2 and 3.
    const TCase cases[] = {
        {4, u"", false, false},      {1, u"12.0.10", true, false}, {2, u"12.1", false, true},
        {3, u"11.3.13", true, true}, {2, u"junk", true, true},     {0, u"", true, false},
    };
    for (const auto &testCase : cases) {
        // The same version is set for every case, so differing results come from the kind and the
        // label.
        environment->SetKindAndVersion(testCase.mKind, TVersion("9.7.5"));
        environment->mLabel = TString(testCase.mLabel);
        EXPECT_EQ(environment->HasDifferentMajorVersion(), testCase.mDifferent) << testCase.mKind;
        EXPECT_EQ(environment->GetVersionText(nullptr), testCase.mVersionText) << testCase.mKind;
    }
    // The label is still the empty one of the last case, so the "9.7.5" below can come only from
    // the version passed here.
    environment->SetKindAndVersion(2, TVersion("9.7.5"));
    TString text;
    EXPECT_TRUE(environment->GetVersionText(&text));
    EXPECT_EQ(text, TString(u"9.7.5"));
}

TEST(TBaseAppEnv, InstalledWithoutResourcesYieldsNoContentFolders) {
    TPtr<TPcAppEnv> environment(new TPcAppEnv);
    // An empty root stands for an installed program, whose folders must then come from a Resources
    // folder.
    environment->SetDevelopmentRoot(fs::path());
    // The search starts from where the test program lies. If it finds a Resources folder there,
    // the empty results below cannot be expected, so the test is skipped.
    if (!environment->GetResourcesFolder().empty())
        GTEST_SKIP() << "the test program lies in an installation";
    EXPECT_TRUE(environment->GetBuiltinFolder().empty());
    EXPECT_TRUE(environment->GetSamplesFolder().empty());
    EXPECT_TRUE(environment->GetModelsFolder().empty());
    EXPECT_TRUE(environment->GetPythonLibFolder().empty());
    EXPECT_TRUE(environment->GetMidiControllerScriptsFolder().empty());
    EXPECT_TRUE(environment->GetBuiltinFolders().empty());
    EXPECT_TRUE(environment->GetControllerScriptFolders().empty());
}

TEST(TBaseAppEnv, DevelopmentTreeFolders) {
    const auto root = freshFolder();
    // This is the one folder the test creates under the root. The models and Resources paths are
    // expected all the same, while the Python library folder is expected to be empty.
    std::filesystem::create_directories(root / "third-party/python3/site-packages");
    TPtr<TPcAppEnv> environment(new TPcAppEnv);
    environment->SetDevelopmentRoot(zpath(root));
    EXPECT_TRUE(environment->IsDevelopmentTree());
    EXPECT_EQ(environment->GetPythonSitePackagesFolder().compare(zpath(root / "third-party/python3/site-packages")), 0);
    EXPECT_TRUE(environment->GetPythonLibFolder().empty());
    EXPECT_EQ(environment->GetModelsFolder().compare(zpath(root / "modules/onnxruntime/models")), 0);
    EXPECT_EQ(environment->GetBuiltinFolders().size(), 2u);
    EXPECT_EQ(environment->GetResourcesFolder().compare(zpath(root / "products/oxil/Oxil/AppOxil/Resources")), 0);
    // Listed whether or not they exist.
    const std::vector<fs::path> scripts = environment->GetControllerScriptFolders();
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0], zpath(root / "products/oxil/Oxil/AppOxil/Resources/MIDI Controller Scripts"));
    EXPECT_EQ(scripts[1], zpath(root / "products/oxil/Oxil/AppOxil/Python/controller-scripts"));
}

TEST(SAppEnvHolder, SetsAndReportsFoldersFollowTheCurrentEnvironment) {
    const auto home = freshFolder();
    appenv_test::inChild([&] {
        setenv("HOME", home.c_str(), 1);
        // These variables would take the place of the defaults under HOME, and the expected
        // ".config" and ".local/state" paths would no longer hold.
        for (const char *name :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR"})
            unsetenv(name);
        ASSERT_FALSE(NAppEnv::SGetAppEnv());
        // Two different names are set on purpose: the reports folder carries this one, while the
        // log folder below carries the name given to the environment.
        SSetApplicationInfo(TApplicationInfo("VudivaVadezaz", "1.0"));
        NAppEnv::SSetupEnvironment(TApplicationInfo("Oxil", "12.0"));
        auto current = NAppEnv::SGetAppEnv();
        // Has to come before the call with true, which leaves an existing directory behind; asked
        // afterwards, the folder would no longer be missing.
        EXPECT_TRUE(current->GetSetsFolder(false).empty());
        const auto sets = current->GetSetsFolder(true);
        const auto reports = current->GetReportsFolder();
        const auto temp = current->GetTempFolder();
        const auto usage = current->GetUsageFolder();
        EXPECT_TRUE(std::filesystem::is_directory(fs::to_utf8(sets)));
        EXPECT_EQ(reports.compare(zpath(home / ".config/Zorvant/VudivaVadezaz Reports")), 0);
        EXPECT_EQ(temp.compare(zpath(home / ".config/Zorvant/VudivaVadezaz Reports/Temp")), 0);
        EXPECT_FALSE(usage.empty());
        // Asking for the usage folder is expected to have created it, not just named it.
        EXPECT_TRUE(std::filesystem::is_directory(home / ".config/Zorvant/VudivaVadezaz Reports/Usage"));
        EXPECT_EQ(NAppEnv::SLogFilesFolder().compare(zpath(home / ".local/state/Zorvant/Oxil 12.0.10")), 0);
    });
}

// Without a usable HOME there is no log folder and so no log file, never one in the current folder.
TEST(SAppEnvHolder, NoUsableHomeGivesNoLogFile) {
    // Unset, empty and relative are the three values of HOME that give no absolute base folder.
    for (const char *home : {static_cast<const char *>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(home ? home : "(unset)");
        appenv_test::inChild([&] {
            if (home)
                setenv("HOME", home, 1);
            else
                unsetenv("HOME");
            // A state folder named here would give a log folder even without HOME.
            unsetenv("XDG_STATE_HOME");
            SSetApplicationInfo(TApplicationInfo("VudivaVadezaz", "1.0"));
            NAppEnv::SSetupEnvironment(TApplicationInfo("Oxil", "12.0"));
            const auto folder = NAppEnv::SLogFilesFolder();
            EXPECT_TRUE(folder.empty());
            EXPECT_TRUE(SLogFilePath(std::filesystem::path(folder.u8string()), "VudivaVadezaz.txt").empty());
        });
    }
}

TEST(SAppEnvHolder, ReplacedEnvironmentLivesWhileACopyHoldsIt) {
    appenv_test::inChild([] {
        // Three references exist after the copy is taken: first, the holder's and the copy's.
        // Replacing the environment drops the holder's and clearing first drops another, so the
        // count of 1 below is the copy's own.
        TPtr<TPcAppEnv> first(new TPcAppEnv);
        NAppEnv::SSetAppEnv(NAppEnv::TAppEnvRef(first.Get()));
        auto copy = NAppEnv::SGetAppEnv();
        NAppEnv::SSetAppEnv(NAppEnv::TAppEnvRef(new TPcAppEnv));
        first = nullptr;
        EXPECT_EQ(copy.mObject->GetReferenceCount(), 1);
        EXPECT_NE(NAppEnv::SGetAppEnv().mInterface, copy.mInterface);
    });
}

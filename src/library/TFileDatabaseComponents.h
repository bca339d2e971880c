/*
 * Bundles the helper objects that the file database delegates to, so that they are created
 * together and destroyed together. The constructor hands one and the same database pointer to each
 * member and does nothing else, so the database has to outlive this struct. The helpers are held
 * by value, which is why their full headers are needed here and why including this header is
 * costly.
 */
#pragma once
// TFileDatabaseComponents: the components of TFileDatabase, each constructed with a plain pointer back
// to the database that owns them. TFileDatabase.h names them without their headers; only the
// database's own sources include this one.

#include "library/TByFileTypeLabelDbComponent.h"
#include "library/TColorsLabelDbComponent.h"
#include "library/TCrateDbComponent.h"
#include "library/TDevicesLabelDbComponent.h"
#include "library/TDrumsLabelDbComponent.h"
#include "library/TFetchUserFolderDbComponent.h"
#include "library/TFileDbCleanup.h"
#include "library/TFileDbMetadata.h"
#include "library/TImportExportDbComponent.h"
#include "library/TKxdCommonDbComponent.h"
#include "library/TKxdLabelDbComponent.h"
#include "library/TMatchFilesDbComponent.h"
#include "library/TOptimizerStatsComponent.h"
#include "library/TPackLabelDbComponent.h"
#include "library/TPluginsLabelDbComponent.h"
#include "library/TPluginsScanDbComponent.h"
#include "library/TSoundAnalysisDbComponent.h"
#include "library/TSoundsLabelDbComponent.h"
#include "library/TTemplatesLabelDbComponent.h"

// A declaration is enough, because the struct only passes the pointer on and never looks into the
// database itself.
class TFileDatabase;

struct TFileDatabaseComponents {
    // The pointer is passed on without a null check. The initialisers follow the order of the
    // fields below; C++ constructs in field order whatever this list says, so keep both in step
    // when adding a component.
    explicit TFileDatabaseComponents(TFileDatabase *database)
        : mMetadataComponent(database), mCleanupComponent(database), mDevicesLabelComponent(database),
          mCrateComponent(database), mMatchFilesComponent(database), mKxdLabelComponent(database),
          mKxdCommonComponent(database), mPluginsScanComponent(database), mOptimizerStatsComponent(database),
          mImportExportComponent(database), mPackLabelComponent(database), mSoundAnalysisComponent(database),
          mSoundsLabelComponent(database), mByFileTypeLabelComponent(database), mTemplatesLabelComponent(database),
          mFetchUserFolderComponent(database), mDrumsLabelComponent(database), mPluginsLabelComponent(database),
          mColorsLabelComponent(database) {}

    // As the first field it is constructed before the other components and destroyed after them.
    TFileDbMetadata mMetadataComponent;
    TFileDbCleanup mCleanupComponent;
    TDevicesLabelDbComponent mDevicesLabelComponent;
    TCrateDbComponent mCrateComponent;
    TMatchFilesDbComponent mMatchFilesComponent;
    TKxdLabelDbComponent mKxdLabelComponent;
    TKxdCommonDbComponent mKxdCommonComponent;
    TPluginsScanDbComponent mPluginsScanComponent;
    TOptimizerStatsComponent mOptimizerStatsComponent;
    TImportExportDbComponent mImportExportComponent;
    TPackLabelDbComponent mPackLabelComponent;
    TSoundAnalysisDbComponent mSoundAnalysisComponent;
    TSoundsLabelDbComponent mSoundsLabelComponent;
    TByFileTypeLabelDbComponent mByFileTypeLabelComponent;
    TTemplatesLabelDbComponent mTemplatesLabelComponent;
    TFetchUserFolderDbComponent mFetchUserFolderComponent;
    TDrumsLabelDbComponent mDrumsLabelComponent;
    TPluginsLabelDbComponent mPluginsLabelComponent;
    TColorsLabelDbComponent mColorsLabelComponent;
};

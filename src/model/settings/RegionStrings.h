#pragma once

enum Region {
    eRegion_UnitedKingdom = 0,
    eRegion_UsaCanada = 1,
    eRegion_Africa = 2,
    eRegion_Count = 3,
};

enum RegionString {
    eRegionString_BodyName = 0,
    eRegionString_Final = 1,
    eRegionString_Finals = 2,
    eRegionString_StaggeredStart = 3,
    eRegionString_GridStart = 4,
    eRegionString_FastestTimeQualifying = 5,
    eRegionString_PointsQualifying = 6,
    eRegionString_Meeting = 7,
    eRegionString_Meetings = 8,
    eRegionString_MeetingMenuCaption = 9,
    eRegionString_MeetingAccelerator = 10,
    eRegionString_Count = 11,
};

// The term in the settings' region, from a constant table. An unknown term fails its check and
// gives ""; an unknown region (a damaged settings file) fails its check and uses region 0.
const char* GetRegionString(int term);

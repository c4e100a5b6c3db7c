// Resource ids of the class library's test program.
#pragma once
#define IDD_TEST_DIALOG 101
#define IDC_TEST_EDIT 1001

#include "programtools.h"

#include "chooser/dbdlg_u.h"
#include "designer/sqldlg.h"
#include "links/link.h"

shell::ShellTools programTools()
{
    return {&links::OpenLinkEditor, &chooser::ChooseTables, &designer::OpenDesigner};
}

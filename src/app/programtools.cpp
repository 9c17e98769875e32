/*
 * Hands the main window its four tool functions, matched to their slots by position alone.
 */
#include "programtools.h"

#include "chooser/tablechooser.h"
#include "designer/designerwindow.h"
#include "links/linkeditor.h"
#include "sqlwindow/sqlwindow.h"

shell::ShellTools programTools()
{
    return {&links::OpenLinkEditor, &chooser::ChooseTables, &designer::OpenDesigner, &sqlwindow::OpenSqlWindow};
}

DROP TABLE chart_workspaces;

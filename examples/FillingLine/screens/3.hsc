<?xml version="1.0" encoding="utf-8"?>
<ScrInfo>
	<PartInfo PartType="Text" PartName="报警标题">
		<General Area="20 8 300 40" Desc="报警标题" BgColor="0xffffff 0" BorderColor="0xffffff 0" Transparent="1" DispDirect="0" />
		<Label Status="0" LaIndexID="18" Bold="0" Pattern="0" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="24 24" LaFrnColor="0x800000 0" />
	</PartInfo>
	<PartInfo PartType="AlarmTable" PartName="当前报警">
		<General Area="20 50 620 190" Desc="当前报警" IsShowRect="1" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" CharSize="12 12" RowCount="8" />
	</PartInfo>
	<PartInfo PartType="AlarmHistory" PartName="历史报警">
		<General Area="20 200 620 330" Desc="历史报警" AlLogType="0" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" CharSize="12 12" RowCount="8" />
	</PartInfo>
	<PartInfo PartType="AlLogDisp" PartName="报警日志">
		<General Area="20 340 620 430" Desc="报警日志" UseOpenMode="0" StartTime="0 0 0" StartTimeType="2" TimeSpan="0/1/0" IsWidthVale="1" UseFuncAddr="1" AlLogType="1" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" CharSize="12 12" RowCount="8" />
	</PartInfo>
	<PartInfo PartType="BroadcastBar" PartName="公告栏">
		<General Area="20 440 520 470" Desc="公告" WordAddr="HDW500" Transparent="0" Freq="2" FrnColor="0x800000 0" BgColor="0xffffff 0" BorderColor="0x0 0" CharSize="16 16" CharCount="40" />
	</PartInfo>
	<PartInfo PartType="FunctionSwitch" PartName="返回主画面">
		<General Area="530 440 630 475" Desc="返回主画面" ScrSwitch="1" FuncFunc="0" ScreenNo="1" FigureFile="fs_001.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" DispDirect="0" KbdPos="0" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="19" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
</ScrInfo>

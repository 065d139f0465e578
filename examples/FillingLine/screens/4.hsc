<?xml version="1.0" encoding="utf-8"?>
<ScrInfo>
	<PartInfo PartType="TrendGraph" PartName="温度趋势">
		<General Area="10 10 310 200" Desc="温度趋势" TrendID="0" DataLimit="0 1120403456" XScale="15" YScale="5" IsShowScroll="0" ShowYScale="0" IsuseTrd="0" ShowAlarm="0" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" ShowGrid="1" GridColor="0xc0c0c0 0" CharSize="12 12" />
		<Channel Use="1" Status="0" LineColor="0xff 0" LineType="6" LineWidth="3" />
		<Channel Use="1" Status="1" LineColor="0xff0000 0" LineType="0" LineWidth="2" />
	</PartInfo>
	<PartInfo PartType="HisTrend" PartName="历史趋势">
		<General Area="330 10 630 200" Desc="历史趋势" LogID="0" StartTime="0 0 0" StartTimeType="3" TimeSpan="0/5/30" DataLimit="0 1148846080" XScale="8" YScale="5" MoveSpan="0" IsVar="0" OpenModeStartAddr="HDW600" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" ShowGrid="1" GridColor="0xc0c0c0 0" CharSize="12 12" />
		<Channel Use="1" Status="0" LineColor="0xff 0" LineType="1" LineWidth="1" SubID="0" />
		<Channel Use="1" Status="1" LineColor="0xff00 0" LineType="11" LineWidth="1" SubID="1" />
	</PartInfo>
	<PartInfo PartType="XYGraph" PartName="压力流量">
		<General Area="10 210 310 400" Desc="压力流量" XLimit="0 1120403456" YLimit="1065353216 1092616192" XScale="5" YScale="5" Timer1="50000" IsSampleVar="1" IsTrigSample="0" TriggAddr="" nuCount="0" Transparent="0" IsXScaleFix="0" IsVarShow="0" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" ShowGrid="1" GridColor="0xc0c0c0 0" CharSize="12 12" />
		<Channel Use="1" Status="0" LineColor="0xff0000 0" LineType="2" LineWidth="1" WordAddr="HDW130" DataFormat="2" Count="100" />
		<Guard UseGuard="0" />
	</PartInfo>
	<PartInfo PartType="RtXYGraph" PartName="实时XY">
		<General Area="330 210 630 400" Desc="实时XY" XLimit="0 1120403456" YLimit="0 1120403456" XScale="4" YScale="4" IsTrigClr="0" IsVarShow="0" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" ShowGrid="1" GridColor="0xc0c0c0 0" CharSize="12 12" />
		<Channel Use="1" Status="0" LineColor="0xff 0" LineType="3" LineWidth="1" XYID="0" />
	</PartInfo>
	<PartInfo PartType="LogDisp" PartName="生产日志">
		<General Area="10 410 310 475" Desc="生产日志" LogID="0" StartTime="0 0 0" StartTimeType="2" TimeSpan="1/0/0" IsColor2="0" UseStatistics="0" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" CharSize="12 12" RowCount="8" />
	</PartInfo>
	<PartInfo PartType="DiscRecordGraph" PartName="圆盘记录">
		<General Area="330 410 400 475" Desc="圆盘记录" LogID="0" MeridianNum="12" LatitudeNum="3" InnerCirclePercent="150" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" />
		<Channel Use="1" Status="0" LineColor="0xff 0" LineType="5" ShowScale="1" ScaleColor="0x0 0" MarkRange="0 1120403456" />
		<Channel Use="0" Status="1" LineColor="0xff0000 0" LineType="1" ShowScale="0" ScaleColor="0x0 0" MarkRange="0 1120403456" />
	</PartInfo>
	<PartInfo PartType="HisDiscRecordGraph" PartName="历史圆盘">
		<General Area="410 410 480 475" Desc="历史圆盘" LogID="0" DiscID="0" TimeSpan="2" MeridianNum="0" LatitudeNum="0" InnerCirclePercent="50" OpenModeStartAddr="" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" />
		<Channel Use="1" Status="0" LineColor="0xff00 0" LineType="2" ShowScale="1" ScaleColor="0x0 0" MarkRange="0 1120403456" SubID="0" />
	</PartInfo>
	<PartInfo PartType="FunctionSwitch" PartName="返回">
		<General Area="530 440 630 475" Desc="返回" ScrSwitch="1" FuncFunc="0" ScreenNo="1" FigureFile="fs_001.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" DispDirect="0" KbdPos="0" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="19" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
</ScrInfo>
